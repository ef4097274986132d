#pragma once
// The conversion server's objects: unit lists, quantities, unit objects and the
// data object that holds one loaded units definition file.
//
// Every object is shared: it lives as long as anything holds it. A data object holds
// its lists, quantities and unit objects; a quantity holds its component lists; a
// unit object holds its quantity. Clearing or reloading a data object therefore never
// invalidates a unit object that a client still holds.
//
// No member reports an error: wrong indices, unmatched texts and missing objects give
// neutral answers (an empty text, -1, false, nullptr, or the value passed back).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quella {

class DimsoServer;

// Base of every object the server hands out, so that clients can hold them alike.
class DimsoObject {
public:
    enum class Kind { Connection, Data, List, Set, Unit };
    virtual ~DimsoObject();
    DimsoObject(const DimsoObject&) = delete;
    DimsoObject& operator=(const DimsoObject&) = delete;
    Kind ObjectKind() const { return kind_; }
    const std::shared_ptr<DimsoServer>& Server() const { return server_; }

protected:
    DimsoObject(std::shared_ptr<DimsoServer> server, Kind kind);

private:
    std::shared_ptr<DimsoServer> server_;
    Kind kind_;
};

// One unit list: the units of one simple quantity, or one of the operators "/", "*", "-".
class CDimsoList : public DimsoObject {
public:
    enum Type : int { Ordinary = 0, Divide = -1, Multiply = -2, Dash = -3 };

    CDimsoList(std::shared_ptr<DimsoServer> server, std::string name, int kind = Ordinary);

    int ListType() const { return kind_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Count() const { return static_cast<int>(symbols_.size()); }

    // Index of the first unit whose symbol equals `symbol` in any case; -1 when none.
    int FindUnit(std::string_view symbol) const;
    bool IsSymbol() const { return kind_ < 0; }

    // Adds a unit at the end and returns its index. A factor of 0 or one that is not
    // finite (and an offset that is not finite) is refused with -1: such a unit could
    // only ever convert to an infinite or undefined value.
    int AddUnit(std::string symbol, std::string description, std::string decimals, double factor, double offset);
    static bool IsUsableFactor(double factor);
    static bool IsUsableOffset(double offset);

    int AddGroupUnit(int unitIndex);
    // A group beyond the end lengthens the table; the new entries in between are 0.
    void SetGroupUnit(int group, int unitIndex);
    int GetGroupUnit(int group) const;  // -1 outside the table
    int GetGroupCount() const { return static_cast<int>(groups_.size()); }

    std::string UnitDisplay(int index) const;
    std::string UnitDescription(int index) const;
    std::string UnitDecimalString(int index) const;
    bool HasUnit(int index) const { return index >= 0 && index < Count(); }
    double Factor(int index) const;  // 1 outside the list
    double Offset(int index) const;  // 0 outside the list

private:
    int kind_;
    std::string name_;
    std::vector<std::string> symbols_;
    std::vector<std::string> descriptions_;
    std::vector<std::string> decimals_;
    std::vector<double> factors_;
    std::vector<double> offsets_;
    std::vector<int> groups_;
};

// One quantity: its component lists in order. Internal to the server.
class CDimsoSet : public DimsoObject {
public:
    CDimsoSet(std::shared_ptr<DimsoServer> server, std::string name, std::string title, int id);

    const std::string& Name() const { return name_; }
    const std::string& Title() const { return title_; }
    int Id() const { return id_; }
    const std::vector<std::shared_ptr<CDimsoList>>& Components() const { return components_; }
    void AddComponent(std::shared_ptr<CDimsoList> list) { components_.push_back(std::move(list)); }

private:
    std::vector<std::shared_ptr<CDimsoList>> components_;
    std::string name_;
    std::string title_;
    int id_;
};

// A quantity together with the unit chosen for each of its components.
class CDimsoUnit : public DimsoObject {
public:
    explicit CDimsoUnit(std::shared_ptr<DimsoServer> server);

    // Binds to a quantity with the first unit of every component selected.
    void Bind(std::shared_ptr<CDimsoSet> quantity);
    const std::shared_ptr<CDimsoSet>& Quantity() const { return quantity_; }

    std::string UnitDescription() const;
    std::string UnitDecimalString() const;
    std::string Name() const;
    std::string Title() const;
    std::string UnitDisplay() const;
    // Selects the units that `text` reads as; true when it matched. A text that does
    // not match changes nothing.
    bool SetUnitDisplay(std::string_view text);
    int UnitCount() const { return static_cast<int>(selections_.size()); }
    int UnitId() const;

    bool IsEqual(const std::shared_ptr<CDimsoUnit>& other) const;
    // Makes this object an independent copy of `other` (same quantity and selections).
    void SetEqual(const std::shared_ptr<CDimsoUnit>& other);
    std::shared_ptr<CDimsoList> GetDimsoList(int index) const;
    // Selects each component's unit of the group; true when a selection changed.
    bool SetGroup(int group);

    double ConvertByGroupNo(int group, double value, bool reverse) const;
    double ConvertByUnit(std::string_view unitText, double value, bool reverse) const;
    double Convert(std::string_view fromText, std::string_view toText, double value) const;
    double ConvertByObject(const std::shared_ptr<CDimsoUnit>& other, double value, bool reverse) const;
    double ConvertGroups(int fromGroup, int toGroup, double value) const;
    double ConvertGroupUnit(int group, std::string_view unitText, double value, bool reverse) const;

    std::string GetEnumDisplay(int index) const;
    int GetEnumDisplayCount() const;
    bool IsUnitSymbol(int component) const;

    std::string FormatValue(double value) const;
    std::string FormatUnitValue(double value, std::string_view unitText) const;
    std::string GetGroupDisplay(int group) const;
    std::string GetGroupDecimalString(int group) const;

    int UnitNumber(int component) const;
    void SetUnitNumber(int component, int unitIndex);

private:
    using Selection = std::vector<int>;
    const CDimsoList* List(std::size_t component) const;
    bool Match(std::string_view text, Selection& out) const;
    Selection GroupSelection(int group) const;
    // Carries the value through every component from units `from` to units `to`.
    double Walk(const Selection& from, const Selection& to, double value) const;

    std::shared_ptr<CDimsoSet> quantity_;
    Selection selections_;
};

// One units definition file: lists, quantities and one unit object per quantity.
class CDimsoData : public DimsoObject {
public:
    // Use DimsoServer::NewData(): the server keeps the loaded files.
    CDimsoData(std::shared_ptr<DimsoServer> server, int id);
    ~CDimsoData() override;

    // 0 when the file was read (also when it logged messages), 1 when it was found
    // neither under its name nor in the server's folder.
    int LoadFile(std::string_view fileName);

    std::shared_ptr<CDimsoUnit> GetUnit(int index) const;
    std::shared_ptr<CDimsoUnit> CreateUnit(std::string name, std::string title, int id);
    std::shared_ptr<CDimsoUnit> CreateMultiUnit(std::string name, std::string title, int id);
    bool AddMultiUnit(const std::shared_ptr<CDimsoUnit>& unit, std::string_view listName);
    std::shared_ptr<CDimsoUnit> FindUnitId(int id) const;
    int GetUnitCount() const { return static_cast<int>(units_.size()); }
    std::shared_ptr<CDimsoUnit> FindUnitName(std::string_view name) const;
    void SetGroup(int group);
    const std::string& GetFilename() const { return fileName_; }
    const std::string& GetFilePath() const { return filePath_; }
    int GetId() const { return id_; }
    void ClearData();
    std::string GetUnitName(int index) const;

    // Lists in creation order, the three operator lists first.
    const std::vector<std::shared_ptr<CDimsoList>>& Lists() const { return lists_; }
    std::shared_ptr<CDimsoList> FindList(std::string_view name) const;

private:
    void MakeOperatorLists();

    std::vector<std::shared_ptr<CDimsoList>> lists_;
    std::vector<std::shared_ptr<CDimsoSet>> quantities_;
    std::vector<std::shared_ptr<CDimsoUnit>> units_;
    std::string fileName_;
    std::string filePath_;
    int id_;
};

}  // namespace quella
