#pragma once
// Conversion of the report's US values into the display unit system, without
// a selector's state: each call names its quantity, US unit and unit group.
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quella {

class CDimsoData;
class CDimsoUnit;
class DimsoServer;

class ReportUnits {
public:
    virtual ~ReportUnits() = default;
    // The value, given in usUnit of the quantity, in the unit of the group (0 US, 1 SI).
    virtual double Convert(std::string_view quantity, std::string_view usUnit, double value, int group) const = 0;
    // Between two named units of the quantity.
    virtual double ConvertValue(std::string_view quantity, std::string_view fromUnit, std::string_view toUnit,
                                double value) const = 0;
};

// Hands every value back unchanged (no units file).
class IdentityReportUnits final : public ReportUnits {
public:
    double Convert(std::string_view, std::string_view, double value, int) const override { return value; }
    double ConvertValue(std::string_view, std::string_view, std::string_view, double value) const override
    {
        return value;
    }
};

// Over the units server and a loaded units definition file; an unknown
// quantity gives the value unchanged.
class DimsoReportUnits final : public ReportUnits {
public:
    DimsoReportUnits(std::shared_ptr<DimsoServer> server, std::shared_ptr<CDimsoData> data);
    double Convert(std::string_view quantity, std::string_view usUnit, double value, int group) const override;
    double ConvertValue(std::string_view quantity, std::string_view fromUnit, std::string_view toUnit,
                        double value) const override;

private:
    std::shared_ptr<CDimsoUnit> Unit(std::string_view quantity, int group) const;
    std::shared_ptr<DimsoServer> server_;
    std::shared_ptr<CDimsoData> data_;
    // Bound units per quantity and group, made on first use.
    mutable std::map<std::pair<std::string, int>, std::shared_ptr<CDimsoUnit>> cache_;
};

}  // namespace quella
