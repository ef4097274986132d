/*
 * Keeps a list of named pumps in a file of fixed-length records. Reading checks the size, loads
 * the whole file and decodes it piece by piece; writing encodes all records into one string and
 * hands that to the writer. Saving and deleting both read the file, change the list in memory and
 * write everything back, and they stop before writing if the read fails. Pump numbers are 1-based,
 * and the lookup answers one past the last record when it finds nothing, which saving takes as a
 * request to append.
 */
#include "project/pumpdatabase.h"

#include "project/recordio.h"
#include "project/trim.h"

#include <cctype>
#include <system_error>

namespace quella {

namespace fs = std::filesystem;

std::string EncodePumpRecord(const PumpRecord& r)
{
    // The order of the calls is the file layout, and DecodePumpRecord must follow the same one.
    // The fields fill the record exactly: 6 x 8 + 6 x 8 + 2 + 32 = 130 bytes.
    RecordWriter w(PumpRecordLength);
    w(r.Flow);
    w(r.Pressure);
    w(r.HeadUnits);
    w(r.PumpName);
    return w.Bytes();
}

PumpRecord DecodePumpRecord(std::string_view bytes)
{
    PumpRecord r;
    RecordReader rd(bytes.substr(0, PumpRecordLength));
    rd(r.Flow);
    rd(r.Pressure);
    rd(r.HeadUnits);
    rd(r.PumpName);
    return r;
}

fs::path PumpDatabasePath(const fs::path& programFolder)
{
    return FindFileIgnoringCase(programFolder, PumpDatabaseFileName);
}

namespace {

// ReadPumpDatabase, with the reader's reason (the path and its cause) when it fails.
FileResult ReadPumpRecords(const fs::path& file, std::vector<PumpRecord>& records)
{
    // Cleared before anything can fail, so a failed read leaves no records of an earlier one
    // behind.
    records.clear();
    std::error_code ec;
    // A missing file counts as a successful empty read, which lets the first save create it.
    if (!fs::exists(file, ec)) return FileResult{true, 0, {}};
    // The list numbers its pumps with whole numbers: no more records than that.
    const std::size_t cap = MaxPumpRecords * PumpRecordLength;
    if (FileResult fits = CheckFileToRead(file, cap); !fits) return fits;
    std::string bytes;
    if (FileResult read = ReadWholeFile(file, bytes, cap); !read) return read;
    // Whole division drops a trailing piece: 300 bytes give 2 records and the last 40 bytes are
    // ignored.
    const std::size_t n = bytes.size() / PumpRecordLength;
    records.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
        records.push_back(DecodePumpRecord(std::string_view(bytes).substr(k * PumpRecordLength, PumpRecordLength)));
    return FileResult{true, 0, {}};
}

}  // namespace

bool ReadPumpDatabase(const fs::path& file, std::vector<PumpRecord>& records)
{
    return ReadPumpRecords(file, records).ok;
}

std::vector<std::string> PumpNames(const std::vector<PumpRecord>& records)
{
    std::vector<std::string> names;
    names.reserve(records.size());
    for (const PumpRecord& r : records) {
        std::string s = r.PumpName.str();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        names.push_back(std::move(s));
    }
    return names;
}

bool PumpNamesEqual(std::string_view a, std::string_view b)
{
    // Bytes go through unsigned char because toupper is undefined for negative values other than
    // EOF, which accented letters can be where char is signed.
    a = TrimAny(a, blanks::Spaces);
    b = TrimAny(b, blanks::Spaces);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int FindPumpByName(const std::vector<PumpRecord>& records, std::string_view text)
{
    const std::string_view sought = TrimAny(text, blanks::Spaces);
    const int n = static_cast<int>(records.size());
    // Empty text matches nothing, not even a record with a blank name. The n + 1 returned makes
    // SavePumpRecord append.
    if (sought.empty()) return n + 1;
    for (int k = 0; k < n; ++k)
        if (PumpNamesEqual(records[k].PumpName.trimmed(), sought)) return k + 1;
    return n + 1;
}

FileResult WritePumpDatabase(const fs::path& file, const std::vector<PumpRecord>& records, const PumpFileWriter& writer)
{
    std::string bytes;
    bytes.reserve(records.size() * PumpRecordLength);
    for (const PumpRecord& r : records) bytes += EncodePumpRecord(r);
    return writer(file, bytes);
}

namespace {

// Why the file is not rewritten: it could not be read whole first.
FileResult ReadFailure(FileResult r)
{
    // A failed read without an error number gets one, so the caller does not see 0 beside a
    // failure.
    if (r.errorNumber == 0) r.errorNumber = 75;
    return r;
}

}  // namespace

FileResult SavePumpRecord(const fs::path& file, int number, const PumpRecord& record, const PumpFileWriter& writer)
{
    std::vector<PumpRecord> records;
    // Going on after a failed read would replace the existing pumps with this one record.
    if (FileResult read = ReadPumpRecords(file, records); !read) return ReadFailure(std::move(read));
    // A number below 1 appends too, just as one past the end does.
    if (number >= 1 && number <= static_cast<int>(records.size()))
        records[number - 1] = record;
    else
        records.push_back(record);
    return WritePumpDatabase(file, records, writer);
}

FileResult DeletePumpRecord(const fs::path& file, int number, const PumpFileWriter& writer)
{
    std::vector<PumpRecord> records;
    if (FileResult read = ReadPumpRecords(file, records); !read) return ReadFailure(std::move(read));
    // A number outside the list removes nothing, yet the file is still written again.
    if (number >= 1 && number <= static_cast<int>(records.size())) records.erase(records.begin() + (number - 1));
    return WritePumpDatabase(file, records, writer);
}

}  // namespace quella
