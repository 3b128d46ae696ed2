/*
 * Copies the eight database record fields of a document into one flat JSON object, keyed much as
 * the members are.
 */
#include "DocumentJson.h"

#include "core/db/CdbDocument.h"

nlohmann::json dbRecordJson(const CdbDocument& doc) {
    return {{"saveCount", doc.saveCount}, {"subjectId", doc.subjectId},   {"examId", doc.examId},
            {"savedBy", doc.savedBy},     {"resultText", doc.resultText}, {"linked", doc.linked},
            {"createdBy", doc.createdBy}, {"capturedBy", doc.capturedBy}};
}
