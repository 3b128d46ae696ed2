#pragma once
// The chart window's dialogs. Each only collects values: the caller hands them
// to the chart document, which checks and applies them.

#include "core/charts/CMarker.h"
#include "core/charts/DataExchange.h"
#include "core/charts/ZchartDoc.h"

#include <optional>
#include <string>

class QWidget;

// "Trace Properties": name, units, interval, scaling, display and colour.
// `samples` is the "%li samples" line shown under the fields.
std::optional<TraceProperties> askTraceProperties(QWidget* parent, const TraceProperties& current,
                                                  const std::string& samples);
// "Edit Marker": the two texts, the position and the drawing values.
std::optional<CMarker> askMarker(QWidget* parent, const CMarker& current);
// The data exchange format: "Text Format", "Text delimiters", binary and scaling flags.
std::optional<DataExchangeFormat> askExchangeFormat(QWidget* parent, const DataExchangeFormat& current);
