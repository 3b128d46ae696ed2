// orvalis-cli db FOLDER subjects | exams SUBJECTID | results EXAMID:
// the rows of a data folder's database, each an object keyed by column name.

#include "Command.h"

#include "core/db/DatabaseOpen.h"
#include "core/db/SubjectQueries.h"

#include <filesystem>

namespace {
// Lists one of three kinds of database row from a data folder, turning each row into a JSON object
// with one member per column. runDb checks the exact argument count for each kind and picks the
// matching query, binding the subject id as text and the exam id as an integer. It opens only a
// database file that already exists in the folder. valueJson converts each column value, and
// parseExamId checks the exam id.
nlohmann::json valueJson(const Statement::Value& value) {
    // Integers, reals and text keep their JSON types; any other alternative of the variant becomes
    // null.
    if (const auto* number = std::get_if<int64_t>(&value)) return *number;
    if (const auto* real = std::get_if<double>(&value)) return *real;
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return nullptr;
}

int64_t parseExamId(const std::string& text) {
    size_t used = 0;
    int64_t id = 0;
    try {
        // stoll throws on text that is not a number or is out of range; both cases set used to 0
        // and give the usage error.
        id = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The whole text must be used: "12x" stops at 2 of 3 characters and is refused.
    if (used == 0 || used != text.size())
        throw UsageError("EXAMID must be a whole number, not \"" + text + "\"");
    return id;
}

nlohmann::json runDb(const CliArgs& args) {
    if (args.size() < 2) throw UsageError("expected a folder and what to list");
    const std::string& folder = args[0];
    const std::string& what = args[1];
    std::vector<std::pair<int, Database::Param>> params;
    const char* sql = nullptr;
    if (what == "subjects" && args.size() == 2) {
        sql = SubjectSql::AllSubjects;
    } else if (what == "exams" && args.size() == 3) {
        sql = SubjectSql::ExamsOfSubject;
        // The subject id is bound as text, unparsed.
        params.emplace_back(111, args[2]);
    } else if (what == "results" && args.size() == 3) {
        sql = SubjectSql::ResultsOfExam;
        params.emplace_back(111, parseExamId(args[2]));
    } else {
        throw UsageError("expected subjects, exams SUBJECTID or results EXAMID");
    }

    // Only an existing database is read; the tool never makes a new one.
    const std::string path = (std::filesystem::path(folder) / DatabaseFileName).string();
    if (!std::filesystem::is_regular_file(path)) throw InputError("no database \"" + path + "\"");
    AppState state;
    DefaultPrompts prompts;
    // Reports the last message the open produced, else a general one.
    if (!openDatabaseAt(state, path, prompts))
        throw InputError(prompts.messages.empty() ? "cannot open \"" + path + "\"" : prompts.messages.back());

    auto rows = state.db->query(sql, params);
    if (!rows) throw InputError(state.db->errorText());
    nlohmann::json out = nlohmann::json::array();
    for (const DbRow& row : *rows) {
        nlohmann::json object = nlohmann::json::object();
        // Columns become keys in row order, so a repeated column name keeps only its last value.
        for (const auto& [name, value] : row) object[name] = valueJson(value);
        out.push_back(std::move(object));
    }
    return out;
}

const CliCommand dbCommand{"db", "db FOLDER subjects | exams SUBJECTID | results EXAMID", runDb};
} // namespace
