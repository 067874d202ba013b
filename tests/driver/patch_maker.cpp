// qvpatchmaker: writes a small Windows Installer patch (.msp) for the
// end-to-end tests, which have no other way to get one: Wine cannot generate
// transforms and msitools makes neither transforms nor patches.
//
//   qvpatchmaker TARGET.msi OUT.msp TABLE COLUMN OLD NEW [PRODUCT]
//
// The patch targets the product of TARGET.msi (or PRODUCT, a product code,
// to make a patch for another product) and carries one transform: every row
// of TABLE whose string COLUMN reads OLD gets NEW there. The rows are found
// in TARGET.msi and named in the transform by their primary keys, which is
// how the installer finds them again in the installed database.
//
// Exit status: 0 written; 1 failed (the reason on standard error); 2 the
// command line is wrong.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#include <objbase.h>

#include <cstdio>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Class ids of the storages: an installer patch, and a transform.
const CLSID kPatchClass = {0x000C1086, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID kTransformClass = {0x000C1082, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kSummaryFormat = {0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};

const wchar_t kTransformName[] = L"QvPatch";
const UINT kCodepage = 1252;

// Summary information property ids and the variant types they use here.
enum : uint32_t { kPidCodepage = 1, kPidTitle = 2, kPidTemplate = 7, kPidLastAuthor = 8, kPidRevision = 9,
                  kPidCharCount = 16 };
enum : uint32_t { kVtI2 = 2, kVtI4 = 3, kVtLpstr = 30 };
// Transform validation: the product code must match the installed one.
const int32_t kValidateProduct = 0x0002;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Narrow(const std::wstring& text, UINT codepage = CP_UTF8) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(codepage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(codepage, 0, text.data(), int(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

void Check(UINT status, const std::wstring& what) {
    if (status != ERROR_SUCCESS) throw Failure(Narrow(what) + " failed with installer error " + std::to_string(status));
}

void CheckCom(HRESULT hr, const std::wstring& what) {
    if (FAILED(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(hr));
        throw Failure(Narrow(what) + " failed with " + code);
    }
}

class Handle {
public:
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { if (handle_) MsiCloseHandle(handle_); }
    MSIHANDLE* out() { return &handle_; }
    MSIHANDLE get() const { return handle_; }
private:
    MSIHANDLE handle_ = 0;
};

template <class T>
class Com {
public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() { if (ptr_) ptr_->Release(); }
    T** out() { return &ptr_; }
    T* operator->() const { return ptr_; }
private:
    T* ptr_ = nullptr;
};

std::wstring FieldString(MSIHANDLE record, UINT field) {
    DWORD size = 0;
    wchar_t empty[1] = L"";
    UINT status = MsiRecordGetStringW(record, field, empty, &size);
    if (status == ERROR_SUCCESS) return {};
    if (status != ERROR_MORE_DATA) Check(status, L"MsiRecordGetString");
    std::wstring text(++size, L'\0');
    Check(MsiRecordGetStringW(record, field, &text[0], &size), L"MsiRecordGetString");
    text.resize(size);
    return text;
}

std::wstring Property(MSIHANDLE db, const std::wstring& name) {
    Handle view, record;
    std::wstring query = L"SELECT `Value` FROM `Property` WHERE `Property`='" + name + L"'";
    Check(MsiDatabaseOpenViewW(db, query.c_str(), view.out()), L"opening the Property table");
    Check(MsiViewExecute(view.get(), 0), L"reading the Property table");
    if (MsiViewFetch(view.get(), record.out()) != ERROR_SUCCESS)
        throw Failure("the database has no " + Narrow(name) + " property");
    return FieldString(record.get(), 1);
}

// A column as the transform stores it.
struct Column {
    std::wstring name;
    bool key = false;
    bool string = false;
    int bytes = 2;  // integer columns: 2 or 4
};

std::vector<Column> Columns(MSIHANDLE db, MSIHANDLE view, const std::wstring& table) {
    Handle names, types, keys;
    Check(MsiViewGetColumnInfo(view, MSICOLINFO_NAMES, names.out()), L"reading the column names");
    Check(MsiViewGetColumnInfo(view, MSICOLINFO_TYPES, types.out()), L"reading the column types");
    Check(MsiDatabaseGetPrimaryKeysW(db, table.c_str(), keys.out()), L"reading the primary keys");
    std::vector<std::wstring> key_names;
    for (UINT i = 1, n = MsiRecordGetFieldCount(keys.get()); i <= n; ++i)
        key_names.push_back(FieldString(keys.get(), i));
    std::vector<Column> columns;
    for (UINT i = 1, n = MsiRecordGetFieldCount(names.get()); i <= n; ++i) {
        Column column;
        column.name = FieldString(names.get(), i);
        std::wstring type = FieldString(types.get(), i);
        wchar_t kind = type.empty() ? L'?' : towlower(type[0]);
        if (kind == L'v') throw Failure("binary column " + Narrow(column.name) + " cannot be carried");
        column.string = kind == L's' || kind == L'l' || kind == L'g';
        column.bytes = !column.string && type.size() > 1 && type.substr(1) == L"4" ? 4 : 2;
        for (const auto& key : key_names) column.key = column.key || key == column.name;
        columns.push_back(column);
    }
    return columns;
}

// The transform's own string pool: ids count from 1, 0 is the null string.
class StringPool {
public:
    uint16_t Id(const std::wstring& text) {
        if (text.empty()) return 0;
        std::string bytes = Narrow(text, kCodepage);
        for (size_t i = 0; i < strings_.size(); ++i)
            if (strings_[i] == bytes) return uint16_t(i + 1);
        if (bytes.size() > 0xffff || strings_.size() >= 0xfffe) throw Failure("string pool overflow");
        strings_.push_back(bytes);
        return uint16_t(strings_.size());
    }
    // _StringPool: the codepage, then a (length, reference count) pair per
    // string; _StringData: the strings back to back.
    std::string Pool() const {
        std::string out;
        Put32(out, kCodepage);
        for (const auto& s : strings_) {
            Put16(out, uint16_t(s.size()));
            Put16(out, 1);
        }
        return out;
    }
    std::string Data() const {
        std::string out;
        for (const auto& s : strings_) out += s;
        return out;
    }
    static void Put16(std::string& out, uint16_t v) { out += char(v & 0xff); out += char(v >> 8); }
    static void Put32(std::string& out, uint32_t v) { Put16(out, uint16_t(v)); Put16(out, uint16_t(v >> 16)); }
private:
    std::vector<std::string> strings_;
};

// One table stream row per changed row: a mask with a bit per column present
// besides the keys (which are always there), then those columns in order.
std::string ChangeRows(MSIHANDLE view, const std::vector<Column>& columns, size_t changed, const std::wstring& from,
                       const std::wstring& to, StringPool& strings) {
    if (changed >= 16) throw Failure("the column is too far right for a row mask");
    std::string rows;
    Check(MsiViewExecute(view, 0), L"reading the table");
    for (;;) {
        Handle record;
        if (MsiViewFetch(view, record.out()) != ERROR_SUCCESS) break;
        if (FieldString(record.get(), UINT(changed + 1)) != from) continue;
        StringPool::Put16(rows, uint16_t(1u << changed));
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column& column = columns[i];
            if (!column.key && i != changed) continue;
            UINT field = UINT(i + 1);
            if (column.string) {
                StringPool::Put16(rows, strings.Id(i == changed ? to : FieldString(record.get(), field)));
            } else if (MsiRecordIsNull(record.get(), field)) {
                column.bytes == 4 ? StringPool::Put32(rows, 0) : StringPool::Put16(rows, 0);
            } else {
                int value = MsiRecordGetInteger(record.get(), field);
                if (column.bytes == 4) StringPool::Put32(rows, uint32_t(value) ^ 0x80000000u);
                else StringPool::Put16(rows, uint16_t(value + 0x8000));
            }
        }
    }
    MsiViewClose(view);
    return rows;
}

// Table and string-pool streams have encoded names: a marker, then the name
// with characters of [0-9A-Za-z._] packed two to a code unit.
std::wstring TableStreamName(const std::wstring& name) {
    auto code = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'A' && c <= L'Z') return c - L'A' + 10;
        if (c >= L'a' && c <= L'z') return c - L'a' + 36;
        if (c == L'.') return 62;
        if (c == L'_') return 63;
        return -1;
    };
    std::wstring out(1, wchar_t(0x4840));
    for (size_t i = 0; i < name.size(); ++i) {
        int first = code(name[i]);
        if (first < 0) {
            out += name[i];
            continue;
        }
        int second = i + 1 < name.size() ? code(name[i + 1]) : -1;
        if (second >= 0) {
            out += wchar_t(0x3800 + first + (second << 6));
            ++i;
        } else {
            out += wchar_t(0x4800 + first);
        }
    }
    if (out.size() > 31) throw Failure("table name too long: " + Narrow(name));
    return out;
}

void WriteStream(IStorage* storage, const std::wstring& name, const std::string& bytes) {
    Com<IStream> stream;
    CheckCom(storage->CreateStream(name.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.out()),
             L"creating stream");
    ULONG written = 0;
    if (!bytes.empty()) CheckCom(stream->Write(bytes.data(), ULONG(bytes.size()), &written), L"writing stream");
}

// The summary information stream: a property set with one section.
struct SummaryValue {
    uint32_t pid;
    uint32_t type;
    int32_t number;
    std::string text;
};

std::string SummaryStream(const std::vector<SummaryValue>& values) {
    std::string body;
    std::vector<uint32_t> offsets;
    const uint32_t table = 8 + 8 * uint32_t(values.size());
    for (const auto& v : values) {
        offsets.push_back(table + uint32_t(body.size()));
        StringPool::Put32(body, v.type);
        if (v.type == kVtI2) {
            StringPool::Put16(body, uint16_t(v.number));
            StringPool::Put16(body, 0);
        } else if (v.type == kVtI4) {
            StringPool::Put32(body, uint32_t(v.number));
        } else {
            StringPool::Put32(body, uint32_t(v.text.size() + 1));
            body += v.text;
            body += '\0';
            while (body.size() % 4) body += '\0';
        }
    }
    std::string section;
    StringPool::Put32(section, table + uint32_t(body.size()));
    StringPool::Put32(section, uint32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        StringPool::Put32(section, values[i].pid);
        StringPool::Put32(section, offsets[i]);
    }
    section += body;

    std::string out;
    StringPool::Put16(out, 0xFFFE);  // byte order
    StringPool::Put16(out, 0);       // format version
    StringPool::Put32(out, 0x00020006);  // originating system
    out.append(16, '\0');            // class id
    StringPool::Put32(out, 1);       // sections
    out.append(reinterpret_cast<const char*>(&kSummaryFormat), sizeof kSummaryFormat);
    StringPool::Put32(out, uint32_t(out.size() + 4));
    return out + section;
}

void WriteSummary(IStorage* storage, const std::vector<SummaryValue>& values) {
    WriteStream(storage, L"\005SummaryInformation", SummaryStream(values));
}

void WriteStringPool(IStorage* storage, const StringPool& strings) {
    WriteStream(storage, TableStreamName(L"_StringPool"), strings.Pool());
    WriteStream(storage, TableStreamName(L"_StringData"), strings.Data());
}

std::string NewGuid() {
    GUID guid;
    CheckCom(CoCreateGuid(&guid), L"CoCreateGuid");
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return Narrow(text);
}

int Run(int argc, wchar_t** argv) {
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr, "usage: qvpatchmaker TARGET.msi OUT.msp TABLE COLUMN OLD NEW [PRODUCT]\n");
        return 2;
    }
    const std::wstring target = argv[1], out = argv[2], table = argv[3], column = argv[4], from = argv[5], to = argv[6];

    Handle db, view;
    Check(MsiOpenDatabaseW(target.c_str(), reinterpret_cast<LPCWSTR>(MSIDBOPEN_READONLY), db.out()), L"opening " + target);
    const std::string product = argc == 8 ? Narrow(argv[7]) : Narrow(Property(db.get(), L"ProductCode"));
    const std::string version = Narrow(Property(db.get(), L"ProductVersion"));
    const std::string upgrade = Narrow(Property(db.get(), L"UpgradeCode"));

    Check(MsiDatabaseOpenViewW(db.get(), (L"SELECT * FROM `" + table + L"`").c_str(), view.out()), L"opening " + table);
    std::vector<Column> columns = Columns(db.get(), view.get(), table);
    size_t changed = 0;
    while (changed < columns.size() && columns[changed].name != column) ++changed;
    if (changed == columns.size()) throw Failure("no column " + Narrow(column) + " in " + Narrow(table));
    if (!columns[changed].string || columns[changed].key)
        throw Failure("column " + Narrow(column) + " is not a string column outside the key");

    StringPool strings;
    std::string rows = ChangeRows(view.get(), columns, changed, from, to, strings);
    if (rows.empty()) throw Failure("no row of " + Narrow(table) + " has " + Narrow(column) + " = " + Narrow(from));

    Com<IStorage> root, transform;
    CheckCom(StgCreateDocfile(out.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, root.out()),
             L"creating " + out);
    CheckCom(root->SetClass(kPatchClass), L"SetClass");
    // The patch package is itself a database, with nothing in it.
    WriteStringPool(root.operator->(), StringPool());
    WriteSummary(root.operator->(), {
        {kPidCodepage, kVtI2, int32_t(kCodepage), {}},
        {kPidTitle, kVtLpstr, 0, "Installation patch"},
        {kPidTemplate, kVtLpstr, 0, product},
        {kPidLastAuthor, kVtLpstr, 0, ":" + Narrow(kTransformName)},
        {kPidRevision, kVtLpstr, 0, NewGuid()},
    });

    CheckCom(root->CreateStorage(kTransformName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                 transform.out()), L"creating the transform");
    CheckCom(transform->SetClass(kTransformClass), L"SetClass");
    WriteStringPool(transform.operator->(), strings);
    WriteStream(transform.operator->(), TableStreamName(table), rows);
    // Revision: original and new product code with version, then the
    // upgrade code; Template: platform and language (0, any).
    const std::string from_to = product + version + ";" + product + version + ";" + upgrade;
    WriteSummary(transform.operator->(), {
        {kPidCodepage, kVtI2, int32_t(kCodepage), {}},
        {kPidTemplate, kVtLpstr, 0, "Intel;0"},
        {kPidRevision, kVtLpstr, 0, from_to},
        {kPidCharCount, kVtI4, kValidateProduct, {}},
    });
    CheckCom(transform->Commit(STGC_DEFAULT), L"committing the transform");
    CheckCom(root->Commit(STGC_DEFAULT), L"committing " + out);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        return Run(argc, argv);
    } catch (const Failure& e) {
        std::fprintf(stderr, "qvpatchmaker: %s\n", e.what());
        return 1;
    }
}
