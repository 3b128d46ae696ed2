#pragma once
// JSON of the subject and examination record that every database-aware
// document file holds, for `orvalis-cli info`.

#include <nlohmann/json.hpp>

class CdbDocument;

nlohmann::json dbRecordJson(const CdbDocument& doc);
