// The engine's reader of the pipe library file: only the fields a calculation uses.
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/tables.h"
#include "project/textcodec.h"

namespace quella {

namespace {

constexpr std::size_t RecordLength = 2500;
constexpr std::size_t DiameterBlock = 136;

float ReadSingle(const unsigned char* p)
{
    std::uint32_t bits = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                         std::uint32_t(p[3]) << 24;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::int16_t ReadInteger(const unsigned char* p)
{
    return static_cast<std::int16_t>(std::uint16_t(p[0]) | std::uint16_t(p[1]) << 8);
}

std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

bool EngineLibraryDiameter::Usable() const
{
    if (NominalDiameter == 0 || InnerDiameter == 0) return false;
    for (float e : FittingEquivLength)
        if (e == 0) return false;
    return true;
}

std::optional<std::filesystem::path> FindPipeLibraryFile(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    for (const auto& entry : it) {
        if (!entry.is_regular_file(ec)) continue;
        if (LowerAscii(entry.path().filename().string()) == "pipe.dat") return entry.path();
    }
    return std::nullopt;
}

std::optional<EngineLibrary> ReadEngineLibrary(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    EngineLibrary lib;
    std::array<unsigned char, RecordLength> rec{};
    for (int m = 1; m <= LibraryMaterials; ++m) {
        rec.fill(0);
        in.read(reinterpret_cast<char*>(rec.data()), RecordLength);  // a short record reads as zeros
        EngineLibraryMaterial& mat = lib.Materials[m];
        mat.Description = Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(rec.data()), 30));
        // A record past the end of the file is all zeros: a blank description.
        for (char& c : mat.Description)
            if (c == '\0') c = ' ';
        mat.CValue = ReadInteger(rec.data() + 30);
        for (int d = 0; d < LibraryDiameterSlots; ++d) {
            const unsigned char* p = rec.data() + 32 + DiameterBlock * d;
            EngineLibraryDiameter& dia = mat.Diameters[d];
            dia.NominalDiameter = ReadSingle(p);
            dia.InnerDiameter = ReadSingle(p + 4);
            for (int f = 0; f < FittingKinds; ++f) dia.FittingEquivLength[f] = ReadSingle(p + 24 + 4 * f);
        }
        if (!in) in.clear(std::ios::eofbit);  // keep later reads from failing differently
    }
    return lib;
}

}  // namespace quella
