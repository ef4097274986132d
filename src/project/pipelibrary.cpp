#include "project/pipelibrary.h"

#include "project/filecommands.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quella {
namespace {

template <typename IO, typename E>
void DiameterFields(IO& io, E& e)
{
    io(e.NominalDiameter);
    io(e.InnerDiameter);
    io(e.OuterDiameter);
    io(e.MaterialCost);
    io(e.LaborHours);
    io(e.Weight);
    io(e.FittingEquivLength);
    io(e.FittingCost);
    io(e.FittingLabor);
    io(e.FittingWeight);
}

template <typename IO, typename R>
void MaterialFields(IO& io, R& r)
{
    io(r.Description);
    io(r.CValue);
    for (int d = 1; d <= PipeLibraryDiameterSlots; ++d) DiameterFields(io, r.Diameters[d]);
    for (int d = 1; d <= PipeLibraryDiameterSlots; ++d) io(r.SlotInUse[d]);
}

PipeMaterialRecord BlankMaterial()
{
    return PipeMaterialRecord{};  // blank description, every number 0
}

}  // namespace

std::string EncodePipeMaterialRecord(const PipeMaterialRecord& record)
{
    RecordWriter w(PipeMaterialDataLength, '\0');
    MaterialFields(w, record);
    return w.Bytes();
}

PipeMaterialRecord DecodePipeMaterialRecord(std::string_view bytes)
{
    std::string padded(bytes.substr(0, std::min(bytes.size(), PipeMaterialDataLength)));
    const bool beyondEnd = padded.empty();
    padded.resize(PipeMaterialDataLength, '\0');
    PipeMaterialRecord r;
    if (beyondEnd) return BlankMaterial();
    RecordReader rd(padded);
    MaterialFields(rd, r);
    return r;
}

std::filesystem::path PipeLibraryPath(const std::filesystem::path& programFolder)
{
    return FindFileIgnoringCase(programFolder, PipeLibraryFileName);
}

namespace {

std::string_view RecordBytes(const std::string& file, int m)
{
    const std::size_t start = static_cast<std::size_t>(m - 1) * PipeLibraryRecordLength;
    if (start >= file.size()) return {};
    return std::string_view(file).substr(start, PipeLibraryRecordLength);
}

FileResult ReadLibraryBytes(const std::filesystem::path& programFolder, std::string& bytes)
{
    const std::filesystem::path path = PipeLibraryPath(programFolder);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        FileResult r;
        r.errorNumber = 53;
        r.message = "The pipe library file " + path.string() + " was not found.";
        return r;
    }
    // A folder or a FIFO is refused unread. Of a longer file the 50 records are
    // read, as the calculation reads them.
    FileResult fits = CheckFileToRead(path, std::numeric_limits<std::uintmax_t>::max());
    if (!fits.ok) {
        fits.message = "The pipe library file cannot be used: " + fits.message;
        return fits;
    }
    return ReadWholeFile(path, bytes, PipeLibraryRecordLength * PipeLibraryMaterials);
}

// Whether a record past the 50 carries a material (a description), looked for
// as far as a bound, so a huge file costs little.
bool HasMaterialsPastTheLast(const std::filesystem::path& path)
{
    constexpr std::size_t kLookedAt = 1000;
    std::string bytes;
    if (!ReadWholeFile(path, bytes, PipeLibraryRecordLength * (PipeLibraryMaterials + kLookedAt)).ok) return false;
    for (std::size_t start = PipeLibraryRecordLength * PipeLibraryMaterials; start < bytes.size();
         start += PipeLibraryRecordLength) {
        const std::string_view description = std::string_view(bytes).substr(start, 30);
        if (description.find_first_not_of(std::string_view(" \0", 2)) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

std::string PipeLibraryMaterialsPastTheLastMessage(const std::filesystem::path& file)
{
    return "The pipe library file " + file.string() + " holds more than " + std::to_string(PipeLibraryMaterials) +
           " pipe materials. Only the first " + std::to_string(PipeLibraryMaterials) +
           " are shown and used in calculations; the others stay in the file as they are.";
}

FileResult ReadPipeLibraryFile(PipeLibrary& library, const std::filesystem::path& programFolder)
{
    std::string bytes;
    FileResult r = ReadLibraryBytes(programFolder, bytes);
    if (!r.ok) {
        if (r.errorNumber == 53)
            for (int m = 1; m <= PipeLibraryMaterials; ++m) library[m] = BlankMaterial();
        return r;
    }
    for (int m = 1; m <= PipeLibraryMaterials; ++m) library[m] = DecodePipeMaterialRecord(RecordBytes(bytes, m));
    if (bytes.size() == PipeLibraryRecordLength * PipeLibraryMaterials) {
        const std::filesystem::path path = PipeLibraryPath(programFolder);
        if (HasMaterialsPastTheLast(path)) r.message = PipeLibraryMaterialsPastTheLastMessage(path);
    }
    return r;
}

FileResult ReadPipeLibraryRecord(PipeLibrary& library, int m, const std::filesystem::path& programFolder)
{
    if (!PipeLibrary::IsMaterial(m))
        return FileResult{false, 0, "There is no pipe material " + std::to_string(m) + "."};
    std::string bytes;
    FileResult r = ReadLibraryBytes(programFolder, bytes);
    if (r.ok) library[m] = DecodePipeMaterialRecord(RecordBytes(bytes, m));
    return r;
}

FileResult WritePipeLibraryFile(const PipeLibrary& library, const std::filesystem::path& programFolder,
                                const FileWriter& writer)
{
    const std::filesystem::path path = PipeLibraryPath(programFolder);
    // Keep what an existing file holds behind each record's data.
    std::string image;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        // Records past the 50 stay as they are; a file too large to hold in
        // memory is not rewritten at all.
        constexpr std::size_t kLargest = std::size_t{64} << 20;
        FileResult r = CheckFileToRead(path, kLargest);
        if (r.ok) r = ReadWholeFile(path, image, kLargest);
        if (!r.ok) return r;
    }
    const std::size_t used = (PipeLibraryMaterials - 1) * PipeLibraryRecordLength + PipeMaterialDataLength;
    if (image.size() < used) image.resize(used, '\0');
    for (int m = 1; m <= PipeLibraryMaterials; ++m) {
        const std::string rec = EncodePipeMaterialRecord(library[m]);
        image.replace(static_cast<std::size_t>(m - 1) * PipeLibraryRecordLength, rec.size(), rec);
    }
    // The whole image replaces the file at once (temporary file, flush, rename),
    // so a failure or a crash never leaves a damaged library; a library the
    // user links to (a team's) gets the change, and the link stays.
    return writer(path, image);
}

}  // namespace quella
