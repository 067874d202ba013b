/*
 * Wraps the installer library's database calls, each looked up by name through Msi<...>, into an
 * InstallerDatabase that opens a path in transacted mode, runs SQL through a View and commits.
 * Each free function below opens its own InstallerDatabase on the path, runs a batch of statements
 * built by database_statements.h, and commits once. WriteDeferredProperties may first call
 * RegenerateComponentIds, which opens, commits and closes the same file before the property writes
 * open it again. MsiHandle::reset closes the handle it held before taking the new value.
 */
#include "installer/installer_database.h"

#include <windows.h>

#include "installer/database_statements.h"
#include "installer/msi_library.h"
#include "installer/product_queries.h"

namespace qv::win {

namespace {

using CloseHandleFn = UINT(WINAPI*)(MsiHandleValue);
using OpenDatabaseFn = UINT(WINAPI*)(const char*, const char*, MsiHandleValue*);
using OpenViewFn = UINT(WINAPI*)(MsiHandleValue, const char*, MsiHandleValue*);
using ViewExecuteFn = UINT(WINAPI*)(MsiHandleValue, MsiHandleValue);
using ViewFetchFn = UINT(WINAPI*)(MsiHandleValue, MsiHandleValue*);
using ViewModifyFn = UINT(WINAPI*)(MsiHandleValue, int, MsiHandleValue);
using ViewCloseFn = UINT(WINAPI*)(MsiHandleValue);
using RecordFieldCountFn = UINT(WINAPI*)(MsiHandleValue);
using RecordGetStringFn = UINT(WINAPI*)(MsiHandleValue, UINT, char*, DWORD*);
using RecordSetStringFn = UINT(WINAPI*)(MsiHandleValue, UINT, const char*);
using CreateRecordFn = MsiHandleValue(WINAPI*)(UINT);
using DatabaseCommitFn = UINT(WINAPI*)(MsiHandleValue);
using GetSummaryInformationFn = UINT(WINAPI*)(MsiHandleValue, const char*, UINT, MsiHandleValue*);
using SummarySetPropertyFn = UINT(WINAPI*)(MsiHandleValue, UINT, UINT, INT, FILETIME*, const char*);
using SummaryGetPropertyFn = UINT(WINAPI*)(MsiHandleValue, UINT, UINT*, INT*, FILETIME*, char*, DWORD*);
using SummaryPersistFn = UINT(WINAPI*)(MsiHandleValue);

// The library's result for success.
constexpr UINT kSuccess = 0;
// ERROR_MORE_DATA: a string getter returns it when the buffer is too small, having set the length
// to the characters needed.
constexpr UINT kMoreData = 234;
// MSIDBOPEN_TRANSACT: the installer takes the mode as a pointer-sized number.
const char* const kOpenTransacted = reinterpret_cast<const char*>(static_cast<ULONG_PTR>(2));
// The MsiViewModify mode that writes a fetched record's changed fields back to its row.
constexpr int kModifyUpdate = 2;

// A view closed before its handle, as the installer expects.
class View {
public:
    // Only records whether opening succeeded; when it failed, Execute returns false without
    // calling the library.
    View(MsiHandleValue database, const std::string& sql) {
        opened_ = Msi<OpenViewFn>("MsiDatabaseOpenViewA")(database, sql.c_str(), view_.out()) == kSuccess;
    }
    // The destructor body runs before the members are destroyed, so the view is closed while view_
    // still holds its handle.
    ~View() {
        if (view_) Msi<ViewCloseFn>("MsiViewClose")(view_.get());
    }
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Executes with the record's fields in place of the "?" markers (none: 0).
    bool Execute(MsiHandleValue parameters = 0) {
        return opened_ && Msi<ViewExecuteFn>("MsiViewExecute")(view_.get(), parameters) == kSuccess;
    }
    // The next row; an empty handle once there are no more (or on failure).
    MsiHandle Fetch() {
        MsiHandle record;
        // Reset so that the callers' while loops see an empty handle and stop, both at the end of
        // the rows and on a failed fetch.
        if (Msi<ViewFetchFn>("MsiViewFetch")(view_.get(), record.out()) != kSuccess) record.reset();
        return record;
    }
    void Update(const MsiHandle& record) { Msi<ViewModifyFn>("MsiViewModify")(view_.get(), kModifyUpdate, record.get()); }

private:
    MsiHandle view_;
    bool opened_ = false;
};

// First tries a 256-character buffer. On kMoreData it retries with the reported length plus one
// for the terminator: a 300-character value returns 234 and length 300, then the buffer grows to
// 301 and the second call sets length to 300. Any other failure gives an empty string, the same as
// an empty field.
std::string RecordString(const MsiHandle& record, UINT field) {
    auto get = Msi<RecordGetStringFn>("MsiRecordGetStringA");
    std::string text(256, '\0');
    DWORD length = static_cast<DWORD>(text.size());
    UINT r = get(record.get(), field, text.data(), &length);
    if (r == kMoreData) {
        text.assign(length + 1, '\0');
        length = static_cast<DWORD>(text.size());
        r = get(record.get(), field, text.data(), &length);
    }
    if (r != kSuccess) return {};
    text.resize(length);
    return text;
}

// A record holding the statement's parameters as its fields 1, 2, ...
MsiHandle ParameterRecord(const std::vector<std::string>& parameters) {
    // If creating the record fails, the handle is empty and Execute(statement) returns false
    // before opening a view.
    MsiHandle record(Msi<CreateRecordFn>("MsiCreateRecord")(static_cast<UINT>(parameters.size())));
    auto setString = Msi<RecordSetStringFn>("MsiRecordSetStringA");
    // Record fields count from 1, so parameters[0] fills the first "?" marker.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        setString(record.get(), static_cast<UINT>(i + 1), parameters[i].c_str());
    return record;
}

// Every statement runs in one transaction. A failed statement does not stop the rest or the
// commit.
void RunStatements(const std::string& databasePath, const std::vector<DatabaseStatement>& statements) {
    InstallerDatabase database(databasePath);
    for (const DatabaseStatement& statement : statements) database.Execute(statement);
    database.Commit();
}

}  // namespace

void MsiHandle::reset(MsiHandleValue value) {
    // Closing the held handle first means reassigning never leaves it open.
    if (value_ != 0) Msi<CloseHandleFn>("MsiCloseHandle")(value_);
    value_ = value;
}

// Transacted: changes reach the file only through Commit. An object destroyed without committing
// discards them, which DatabaseProductVersion relies on.
InstallerDatabase::InstallerDatabase(const std::string& path) {
    if (Msi<OpenDatabaseFn>("MsiOpenDatabaseA")(path.c_str(), kOpenTransacted, database_.out()) != kSuccess)
        database_.reset();
}

bool InstallerDatabase::Execute(const std::string& sql) {
    if (!database_) return false;
    View view(database_.get(), sql);
    return view.Execute();
}

bool InstallerDatabase::Execute(const DatabaseStatement& statement) {
    if (!database_) return false;
    // A statement without parameters goes through the plain overload, with no record created.
    if (statement.parameters.empty()) return Execute(statement.sql);
    MsiHandle parameters = ParameterRecord(statement.parameters);
    if (!parameters) return false;
    View view(database_.get(), statement.sql);
    return view.Execute(parameters.get());
}

std::vector<std::vector<std::string>> InstallerDatabase::Select(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    if (!database_) return rows;
    View view(database_.get(), sql);
    if (!view.Execute()) return rows;
    auto fieldCount = Msi<RecordFieldCountFn>("MsiRecordGetFieldCount");
    // The field count is read from each record, so rows hold fields 1 to n in order. Reading stops
    // at the first fetch that yields no record.
    while (MsiHandle record = view.Fetch()) {
        std::vector<std::string> row;
        UINT fields = fieldCount(record.get());
        for (UINT f = 1; f <= fields; ++f) row.push_back(RecordString(record, f));
        rows.push_back(std::move(row));
    }
    return rows;
}

void InstallerDatabase::SetPackageCode(const std::string& packageCode) {
    if (!database_) return;
    MsiHandle summary;
    // A null path means the summary of the open handle is used. An update count of 1 permits the
    // one property change below. Any failure returns silently, leaving the package code as it was.
    if (Msi<GetSummaryInformationFn>("MsiGetSummaryInformationA")(database_.get(), nullptr, 1, summary.out()) !=
        kSuccess)
        return;
    Msi<SummarySetPropertyFn>("MsiSummaryInfoSetPropertyA")(summary.get(), kSummaryPackageCode, kSummaryStringType, 0,
                                                           nullptr, packageCode.c_str());
    Msi<SummaryPersistFn>("MsiSummaryInfoPersist")(summary.get());
}

bool InstallerDatabase::Commit() {
    return database_ && Msi<DatabaseCommitFn>("MsiDatabaseCommit")(database_.get()) == kSuccess;
}

void WriteDeferredProperties(InstallerRecords& records, const std::string& databasePath,
                             const NewInstanceCodes& codes) {
    // This runs before the empty check, so new instance mode regenerates component IDs even when
    // there are no properties. It completes its own commit before the database below is opened.
    if (records.newInstanceMode) RegenerateComponentIds(databasePath);
    if (records.properties.empty()) return;
    {
        InstallerDatabase database(databasePath);
        for (std::size_t i = 0; i < records.properties.size(); ++i) {
            if (i + 1 == records.properties.size() && records.newInstanceMode) {
                database.SetPackageCode(codes.revisionCode);
                database.Execute(ProductCodeStatement(codes.productCode));
                records.newInstanceDatabasePath = databasePath;
            }
            const DeferredProperty& p = records.properties[i];
            // Pairs run in recording order, so a later pair's statements for the same name run
            // after an earlier pair's.
            for (const DatabaseStatement& statement : PropertyStatements(p.name, p.value)) database.Execute(statement);
        }
        database.Commit();
    }
    // Cleared even when statements failed, and only after the scope above has committed and closed
    // the database.
    records.properties.clear();
}

void HideProperties(const std::string& databasePath, const std::vector<std::string>& names) {
    if (names.empty()) return;
    InstallerDatabase database(databasePath);
    auto rows = database.Select(kHiddenPropertiesQuery);
    // The existing hidden list is the first field of the first row. It is empty when the query
    // fails or returns nothing, and HiddenPropertiesStatements keeps whatever it is given.
    std::string existing = rows.empty() || rows.front().empty() ? std::string() : rows.front().front();
    for (const DatabaseStatement& statement : HiddenPropertiesStatements(existing, names)) database.Execute(statement);
    database.Commit();
}

void RegenerateComponentIds(const std::string& databasePath) {
    InstallerDatabase database(databasePath);
    // Without an open database there is nothing to update and no commit.
    if (!database.opened()) return;
    {
        // The view lives in its own scope so that it is closed before the commit.
        View view(database.handle(), kComponentIdQuery);
        if (!view.Execute()) return;
        auto setString = Msi<RecordSetStringFn>("MsiRecordSetStringA");
        while (MsiHandle record = view.Fetch()) {
            // The query must return the identifier as field 1. Each fetched row gets a new GUID
            // text, and Update writes it back.
            setString(record.get(), 1, NewGuidText().c_str());
            view.Update(record);
        }
    }
    database.Commit();
}

void ApplyShortcutUpdates(const InstallerRecords& records, const std::string& databasePath) {
    // All updates run as one transaction, and individual failures are ignored.
    RunStatements(databasePath, ShortcutUpdateStatements(records.shortcutUpdates));
}

void ApplyProgIdUpdates(const InstallerRecords& records, const std::string& databasePath) {
    RunStatements(databasePath, ProgIdUpdateStatements(records.progIdUpdates));
}

std::string DatabasePackageCode(const std::string& databasePath) {
    MsiHandle summary;
    // Handle 0 with a path reads the file's summary directly; an update count of 0 opens it for
    // reading only.
    if (Msi<GetSummaryInformationFn>("MsiGetSummaryInformationA")(0, databasePath.c_str(), 0, summary.out()) !=
        kSuccess)
        return {};
    UINT type = 0;
    INT number = 0;
    // 64 bytes holds a braced GUID (38 characters). A longer value makes the call fail, which
    // returns empty. On success, length is the number of characters copied.
    char text[64] = {};
    DWORD length = sizeof text;
    if (Msi<SummaryGetPropertyFn>("MsiSummaryInfoGetPropertyA")(summary.get(), kSummaryPackageCode, &type, &number,
                                                               nullptr, text, &length) != kSuccess)
        return {};
    return std::string(text, length);
}

std::string DatabaseProductVersion(const std::string& databasePath) {
    // Opened without a commit: the copy stays as the installer left it.
    InstallerDatabase database(databasePath);
    auto rows = database.Select("SELECT `Value` FROM `Property` WHERE `Property` = 'ProductVersion'");
    return rows.empty() || rows.front().empty() ? std::string() : rows.front().front();
}

}  // namespace qv::win
