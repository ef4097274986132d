/*
 * Looks up units data through the server and keeps each result, found or not, in a map under its
 * trimmed tag. The constructor fills the empty tag, which later lookups fall back on, and
 * ConvertWithinQuantity converts with that default data.
 */
#include "units/ui/dimso_module.h"

#include "units/ui/dimso_number.h"

namespace quella {

DimsoModule::DimsoModule(DimsoServer& server, std::filesystem::path moduleFolder)
    : server_(server), moduleFolder_(std::move(moduleFolder))
{
    std::shared_ptr<CDimsoData> data = Find(kDefaultUnitsFile);
    if (!data) {
        const auto beside = PathBesideModule(kDefaultUnitsFile);
        if (!beside.empty()) data = Find(beside.string());
    }
    // May store null; DefaultData then returns null, and callers have to expect that.
    data_[""] = std::move(data);
}

std::shared_ptr<CDimsoData> DimsoModule::Find(std::string_view fileName)
{
    ++serverLookups_;
    return server_.NewConnection()->FindDimsoData(fileName, true);
}

std::shared_ptr<CDimsoData> DimsoModule::DefaultData() const
{
    const auto it = data_.find("");
    return it == data_.end() ? nullptr : it->second;
}

std::shared_ptr<CDimsoData> DimsoModule::LookupTagData(std::string_view tag)
{
    const std::string trimmed = TrimSpacesTabs(tag);
    if (trimmed.empty()) return DefaultData();
    if (const auto it = data_.find(trimmed); it != data_.end()) return it->second ? it->second : DefaultData();
    std::string fileName = trimmed;
    if (fileName.find('.') == std::string::npos) fileName += ".UNT";
    std::shared_ptr<CDimsoData> data = Find(fileName);
    // A failed lookup is stored as null too, which is what stops a second request for the same
    // tag.
    data_[trimmed] = data;
    return data ? data : DefaultData();
}

std::filesystem::path DimsoModule::PathBesideModule(std::string_view name) const
{
    if (name.empty() || moduleFolder_.empty()) return {};
    std::string fileName(name);
    const auto cut = fileName.find_last_of("\\/:");
    if (cut != std::string::npos) fileName = fileName.substr(cut + 1);
    return moduleFolder_ / fileName;
}

std::optional<double> ConvertWithinQuantity(const DimsoModule& module, std::string_view quantity, std::string_view from,
                                            std::string_view to, double value)
{
    const auto data = module.DefaultData();
    const auto unit = data ? data->FindUnitName(quantity) : nullptr;
    if (!unit) return std::nullopt;
    // A copy tried on each unit text, so the shared unit object keeps its selection.
    const auto probe = module.NewUnit();
    if (!probe) return std::nullopt;
    probe->SetEqual(unit);
    // Selecting both texts in turn proves that they belong to this quantity before Convert is
    // asked for a number.
    if (!probe->SetUnitDisplay(from) || !probe->SetUnitDisplay(to)) return std::nullopt;
    return unit->Convert(from, to, value);
}

}  // namespace quella
