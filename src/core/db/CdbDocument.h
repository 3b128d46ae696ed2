#pragma once
// Base of every document that belongs to a subject and an examination. A
// document is tied to the subject and examination current when it is first
// saved, proposes the examination folder as its save location, and leaves one
// result row per saved file in the data folder's database. Its record is part
// of every derived document's file; each document decides where.

#include "core/db/AppState.h"
#include "core/shell/Document.h"

#include <cstdint>
#include <string>
#include <vector>

class CdbDocument : public Document {
public:
    int32_t saveCount = 0;  // times saved; counted up before each store
    std::string subjectId;  // subject the document belongs to
    int32_t examId = -1;    // examination row id; -1 = none
    std::string savedBy;    // installation text of the last save
    std::string resultText; // the text of the document's result row
    int32_t linked = 0;     // 1 once tied to a subject and examination
    std::string createdBy;  // installation text of the first tie
    std::string capturedBy; // printed as "Captured by " when not empty

    static constexpr int32_t RecordVersion = 2;
    static constexpr const char* OldFileText = "old file. unknown.";

    // The text written into `savedBy` and `createdBy`.
    static std::string installationText();

    // The application state whose subject, examination and database the document
    // uses: the program's one state unless a test gives another.
    AppState& state() const { return state_ ? *state_ : appState(); }
    void setAppState(AppState* state) { state_ = state; }

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    // Ties the document, writes the file, and once it is written records the result row.
    bool OnSaveDocument(const std::string& path) override;
    // For a new document: ties it when a subject and an examination are current,
    // and proposes the examination's folder with the title as file name.
    std::string proposedSavePath() override;

    // Stores or loads the record; loading marks the document tied.
    void serializeDbRecord(Archive& ar);
    // The record of a new document.
    void resetDbRecord();

    // Ties the document to the current subject and examination when it is not
    // tied yet and both are current; true when it is tied afterwards.
    bool tieToCurrentExam();
    // Inserts or updates the result row of the file at `path`; false when no row
    // could be written (no database, subject or examination, or a failed statement).
    bool recordResult(const std::string& path);

    // The printed report header's subject lines: "Subject:" id, blank, name
    // ("NO SUBJECT" without a subject row), then "exam: %li  Site: %s Copy: %i".
    // Empty without a subject or a database.
    std::vector<std::string> reportSubjectLines() const;
    // The name of the document's subject ("name surname"); its id when the
    // database cannot tell; empty without a subject.
    std::string subjectName() const;
    // "Captured by " and `capturedBy`; empty when there is no capturer.
    std::string capturedByLine() const;

    // The document title as a file name: blanks become underscores and it ends
    // before the first of "#", "%", ";", "/", "\".
    static std::string fileNameFromTitle(const std::string& title);

private:
    AppState* state_ = nullptr;
};
