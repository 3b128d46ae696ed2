#pragma once
// JSON of the subject and examination record that every database-aware
// document file holds, for `orvalis-cli info`.

#include <nlohmann/json.hpp>

class CdbDocument;
class ZBasicDoc;

nlohmann::json dbRecordJson(const CdbDocument& doc);

// The record of an image document (also the first part of a video document's).
nlohmann::json imageDocJson(const ZBasicDoc& doc);
