#pragma once
// What the unit selectors of a program share: the conversion server, the units
// data of each file tag (the default file "DIMSO.UNT" under the empty tag), and
// the making of unit objects. The program makes one at start-up, after the server,
// and hands it to every selector by reference.
//
// A selector only borrows the data objects: the module holds one reference per
// looked-up tag for its whole life, so each tag is looked for once.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "units/dimso.h"
#include "units/dimso_server.h"

namespace quella {

inline constexpr std::string_view kDefaultUnitsFile = "DIMSO.UNT";

class DimsoModule {
public:
    // Loads the default units file: by its name (the server also looks in its own
    // folder), else beside the module (`moduleFolder`, when given). A missing
    // file is no error: the selectors then have no unit data.
    explicit DimsoModule(DimsoServer& server, std::filesystem::path moduleFolder = {});
    DimsoModule(const DimsoModule&) = delete;
    DimsoModule& operator=(const DimsoModule&) = delete;

    DimsoServer& Server() const { return server_; }

    // The data of a file tag: blanks around it do not count; an empty tag is the
    // default file; a tag without a point names "<tag>.UNT". A tag whose file
    // cannot be had gives the default data, and is not looked for again.
    std::shared_ptr<CDimsoData> LookupTagData(std::string_view tag);
    std::shared_ptr<CDimsoData> DefaultData() const;

    // A new unit object without quantity.
    std::shared_ptr<CDimsoUnit> NewUnit() const { return server_.NewUnit(); }

    // `name`'s file-name part in the module's folder; empty for an empty name or
    // when the module has no folder.
    std::filesystem::path PathBesideModule(std::string_view name) const;

    // How many times the server was asked for a file (tests check the cache).
    int ServerLookups() const { return serverLookups_; }

private:
    std::shared_ptr<CDimsoData> Find(std::string_view fileName);

    DimsoServer& server_;
    std::filesystem::path moduleFolder_;
    std::map<std::string, std::shared_ptr<CDimsoData>, std::less<>> data_;
    int serverLookups_ = 0;
};

// A value of `quantity` (a name of the default units data) from unit `from`
// into unit `to`; nullopt when either is no unit of that quantity.
std::optional<double> ConvertWithinQuantity(const DimsoModule& module, std::string_view quantity, std::string_view from,
                                            std::string_view to, double value);

}  // namespace quella
