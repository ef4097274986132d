/*
 * Turns a call by member number or name into a typed call on a server object. The connection,
 * data, list and unit classes each have a table of members, and a member's dispatch id is its
 * place in that table, counted from 1. Invoke picks the table by the object's kind, checks the
 * call and the argument count, then runs the member's lambda, which converts the arguments, calls
 * the typed method and wraps the result. GetIdOfName searches the same tables, so both agree on
 * the ids. Refused calls throw DispatchError.
 */
#include "units/dimso_dispatch.h"

#include <cmath>
#include <cstdint>
#include <functional>

#include "units/dimso_server.h"
#include "units/unit_text.h"

namespace quella {

namespace {

using Args = std::vector<DispatchValue>;

enum class Access { Method, ReadOnly, ReadWrite };

// One row of a class's table. Every row needs `call`, and a ReadWrite row also needs `put`,
// because Invoke looks at `access` and does not test whether the function is empty. The lambdas
// index their arguments without a check, so argCount must cover the highest index they use.
struct Member {
    const char* name;
    Access access;
    int argCount;  // arguments of a method or of a property read (indexed properties)
    std::function<DispatchValue(DimsoObject&, const Args&)> call;
    std::function<void(DimsoObject&, const Args&)> put;  // for ReadWrite: the value is the last argument
};

[[noreturn]] void Fail(const std::string& what) { throw DispatchError(what); }

int Short(const DispatchValue& v)
{
    double d = 0.0;
    if (auto p = std::get_if<int>(&v))
        d = *p;
    else if (auto p = std::get_if<double>(&v))
        d = std::nearbyint(*p);
    else if (auto p = std::get_if<bool>(&v))
        d = *p ? -1 : 0;
    else
        Fail("a 16-bit number was expected");
    // The range is tested after rounding, so 32767.4 passes as 32767 while 32767.5 becomes 32768
    // and fails. The negated form also refuses NaN, for which both comparisons are false.
    if (!(d >= -32768.0 && d <= 32767.0)) Fail("the number is out of the 16-bit range");
    return static_cast<int>(d);
}

// Any nonzero number is true, so both 1 and the -1 that Short makes of true are accepted. Texts
// are not parsed.
bool Boolean(const DispatchValue& v)
{
    if (auto p = std::get_if<bool>(&v)) return *p;
    if (auto p = std::get_if<int>(&v)) return *p != 0;
    if (auto p = std::get_if<double>(&v)) return *p != 0.0;
    Fail("a Boolean was expected");
}

// True becomes -1.0, in step with Short. An empty value is refused, not read as 0.
double Real(const DispatchValue& v)
{
    if (auto p = std::get_if<double>(&v)) return *p;
    if (auto p = std::get_if<int>(&v)) return *p;
    if (auto p = std::get_if<bool>(&v)) return *p ? -1.0 : 0.0;
    Fail("a real number was expected");
}

// An empty value reads as an empty text, but it must still be passed to meet the argument count.
// Numbers are not turned into text.
std::string Text(const DispatchValue& v)
{
    if (auto p = std::get_if<std::string>(&v)) return *p;
    if (std::holds_alternative<std::monostate>(v)) return {};
    Fail("a text was expected");
}

// An empty value, an empty pointer and an object of another class all reach the called method as
// nullptr. Only a value that is no object at all, such as a number, throws.
std::shared_ptr<CDimsoUnit> UnitArg(const DispatchValue& v)
{
    if (auto p = std::get_if<std::shared_ptr<DimsoObject>>(&v)) return std::dynamic_pointer_cast<CDimsoUnit>(*p);
    if (std::holds_alternative<std::monostate>(v)) return nullptr;
    Fail("an object was expected");
}

// A null result stays an object value that holds an empty pointer. It does not become the empty
// alternative, so a caller has to test the pointer itself.
DispatchValue Object(std::shared_ptr<DimsoObject> object) { return DispatchValue(std::move(object)); }

// The downcast is unchecked. It holds because Invoke takes the member from the table of the
// object's own kind, so a row must cast to the class its table belongs to, and ObjectKind() must
// agree with the real class.
template <class T>
T& As(DimsoObject& object)
{
    return static_cast<T&>(object);
}

// The static table is built on the first call and shared by later ones.
const std::vector<Member>& ConnectionMembers()
{
    static const std::vector<Member> members = {
        {"FindDimsoData",
         Access::Method,
         2,
         [](DimsoObject& o, const Args& a) {
             // The arguments are converted before the method is entered, so a failed conversion
             // leaves the object as it was.
             return Object(As<CDimsoConnection>(o).FindDimsoData(Text(a[0]), Boolean(a[1])));
         },
         {}},
    };
    return members;
}

// New rows belong at the end. Inserting, removing or moving a row shifts the ids after it: a row
// put before GetUnit would change that id from 2 to 3 for clients that call by number.
const std::vector<Member>& DataMembers()
{
    using D = CDimsoData;
    static const std::vector<Member> members = {
        {"LoadFile",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<D>(o).LoadFile(Text(a[0]))); },
         {}},
        {"GetUnit",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return Object(As<D>(o).GetUnit(Short(a[0]))); },
         {}},
        {"CreateUnit",
         Access::Method,
         3,
         [](DimsoObject& o, const Args& a) { return Object(As<D>(o).CreateUnit(Text(a[0]), Text(a[1]), Short(a[2]))); },
         {}},
        {"CreateMultiUnit",
         Access::Method,
         3,
         [](DimsoObject& o, const Args& a) {
             return Object(As<D>(o).CreateMultiUnit(Text(a[0]), Text(a[1]), Short(a[2])));
         },
         {}},
        {"AddMultiUnit",
         Access::Method,
         2,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<D>(o).AddMultiUnit(UnitArg(a[0]), Text(a[1]))); },
         {}},
        {"FindUnitId",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return Object(As<D>(o).FindUnitId(Short(a[0]))); },
         {}},
        {"GetUnitCount",
         Access::Method,
         0,
         [](DimsoObject& o, const Args&) { return DispatchValue(As<D>(o).GetUnitCount()); },
         {}},
        {"FindUnitName",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return Object(As<D>(o).FindUnitName(Text(a[0]))); },
         {}},
        {"SetGroup",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) {
             As<D>(o).SetGroup(Short(a[0]));
             // A method without a result gives the empty alternative. The unit class's SetGroup,
             // by contrast, passes a result back.
             return DispatchValue();
         },
         {}},
        {"GetFilename",
         Access::Method,
         0,
         [](DimsoObject& o, const Args&) { return DispatchValue(As<D>(o).GetFilename()); },
         {}},
        {"GetId", Access::Method, 0, [](DimsoObject& o, const Args&) { return DispatchValue(As<D>(o).GetId()); }, {}},
        {"ClearData",
         Access::Method,
         0,
         [](DimsoObject& o, const Args&) {
             As<D>(o).ClearData();
             return DispatchValue();
         },
         {}},
        {"GetUnitName",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<D>(o).GetUnitName(Short(a[0]))); },
         {}},
    };
    return members;
}

// The last three rows are properties with an index, so they are read with PropertyGet and one
// argument; InvokeKind::Method is refused for them. Name is the only row here that can be written.
const std::vector<Member>& ListMembers()
{
    using L = CDimsoList;
    static const std::vector<Member> members = {
        {"Name", Access::ReadWrite, 0, [](DimsoObject& o, const Args&) { return DispatchValue(As<L>(o).Name()); },
         [](DimsoObject& o, const Args& a) { As<L>(o).SetName(Text(a.back())); }},
        {"Count", Access::ReadOnly, 0, [](DimsoObject& o, const Args&) { return DispatchValue(As<L>(o).Count()); }, {}},
        {"FindUnit",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<L>(o).FindUnit(Text(a[0]))); },
         {}},
        {"IsSymbol",
         Access::Method,
         0,
         [](DimsoObject& o, const Args&) { return DispatchValue(As<L>(o).IsSymbol()); },
         {}},
        {"AddUnit",
         Access::Method,
         5,
         [](DimsoObject& o, const Args& a) {
             // The last two arguments accept an int or a bool as well as a double, while the first
             // three must be texts or empty.
             return DispatchValue(As<L>(o).AddUnit(Text(a[0]), Text(a[1]), Text(a[2]), Real(a[3]), Real(a[4])));
         },
         {}},
        {"AddGroupUnit",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<L>(o).AddGroupUnit(Short(a[0]))); },
         {}},
        {"SetGroupUnit",
         Access::Method,
         2,
         [](DimsoObject& o, const Args& a) {
             As<L>(o).SetGroupUnit(Short(a[0]), Short(a[1]));
             return DispatchValue();
         },
         {}},
        {"GetGroupUnit",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<L>(o).GetGroupUnit(Short(a[0]))); },
         {}},
        {"GetGroupCount",
         Access::Method,
         0,
         [](DimsoObject& o, const Args&) { return DispatchValue(As<L>(o).GetGroupCount()); },
         {}},
        {"UnitDisplay",
         Access::ReadOnly,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<L>(o).UnitDisplay(Short(a[0]))); },
         {}},
        {"UnitDescription",
         Access::ReadOnly,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<L>(o).UnitDescription(Short(a[0]))); },
         {}},
        {"UnitDecimalString",
         Access::ReadOnly,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<L>(o).UnitDecimalString(Short(a[0]))); },
         {}},
    };
    return members;
}

// Some names also occur in the list table with another shape: UnitDisplay is id 5 here and takes
// no argument to read, but is id 10 there and takes an index. An id therefore means something only
// together with the object's class.
const std::vector<Member>& UnitMembers()
{
    using U = CDimsoUnit;
    static const std::vector<Member> members = {
        {"UnitDescription",
         Access::ReadOnly,
         0,
         [](DimsoObject& o, const Args&) { return DispatchValue(As<U>(o).UnitDescription()); },
         {}},
        {"UnitDecimalString",
         Access::ReadOnly,
         0,
         [](DimsoObject& o, const Args&) { return DispatchValue(As<U>(o).UnitDecimalString()); },
         {}},
        {"Name", Access::ReadOnly, 0, [](DimsoObject& o, const Args&) { return DispatchValue(As<U>(o).Name()); }, {}},
        {"Title", Access::ReadOnly, 0, [](DimsoObject& o, const Args&) { return DispatchValue(As<U>(o).Title()); }, {}},
        {"UnitDisplay", Access::ReadWrite, 0,
         [](DimsoObject& o, const Args&) { return DispatchValue(As<U>(o).UnitDisplay()); },
         [](DimsoObject& o, const Args& a) { As<U>(o).SetUnitDisplay(Text(a.back())); }},
        {"UnitCount",
         Access::ReadOnly,
         0,
         [](DimsoObject& o, const Args&) { return DispatchValue(As<U>(o).UnitCount()); },
         {}},
        {"UnitId",
         Access::ReadOnly,
         0,
         [](DimsoObject& o, const Args&) { return DispatchValue(As<U>(o).UnitId()); },
         {}},
        {"IsEqual",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<U>(o).IsEqual(UnitArg(a[0]))); },
         {}},
        {"SetEqual",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) {
             As<U>(o).SetEqual(UnitArg(a[0]));
             return DispatchValue();
         },
         {}},
        {"GetDimsoList",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return Object(As<U>(o).GetDimsoList(Short(a[0]))); },
         {}},
        {"SetGroup",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<U>(o).SetGroup(Short(a[0]))); },
         {}},
        {"ConvertByGroupNo",
         Access::Method,
         3,
         [](DimsoObject& o, const Args& a) {
             // A fractional group number is rounded, not refused: 1.6 is passed on as 2.
             return DispatchValue(As<U>(o).ConvertByGroupNo(Short(a[0]), Real(a[1]), Boolean(a[2])));
         },
         {}},
        {"ConvertByUnit",
         Access::Method,
         3,
         [](DimsoObject& o, const Args& a) {
             return DispatchValue(As<U>(o).ConvertByUnit(Text(a[0]), Real(a[1]), Boolean(a[2])));
         },
         {}},
        {"Convert",
         Access::Method,
         3,
         [](DimsoObject& o, const Args& a) {
             return DispatchValue(As<U>(o).Convert(Text(a[0]), Text(a[1]), Real(a[2])));
         },
         {}},
        {"ConvertByObject",
         Access::Method,
         3,
         [](DimsoObject& o, const Args& a) {
             // An object of another class counts as none: the value comes back.
             return DispatchValue(As<U>(o).ConvertByObject(UnitArg(a[0]), Real(a[1]), Boolean(a[2])));
         },
         {}},
        {"GetEnumDisplay",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<U>(o).GetEnumDisplay(Short(a[0]))); },
         {}},
        {"GetEnumDisplayCount",
         Access::Method,
         0,
         [](DimsoObject& o, const Args&) { return DispatchValue(As<U>(o).GetEnumDisplayCount()); },
         {}},
        {"IsUnitSymbol",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<U>(o).IsUnitSymbol(Short(a[0]))); },
         {}},
        {"FormatValue",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<U>(o).FormatValue(Real(a[0]))); },
         {}},
        {"FormatUnitValue",
         Access::Method,
         2,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<U>(o).FormatUnitValue(Real(a[0]), Text(a[1]))); },
         {}},
        {"ConvertGroups",
         Access::Method,
         3,
         [](DimsoObject& o, const Args& a) {
             return DispatchValue(As<U>(o).ConvertGroups(Short(a[0]), Short(a[1]), Real(a[2])));
         },
         {}},
        {"GetGroupDisplay",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<U>(o).GetGroupDisplay(Short(a[0]))); },
         {}},
        {"ConvertGroupUnit",
         Access::Method,
         4,
         [](DimsoObject& o, const Args& a) {
             return DispatchValue(As<U>(o).ConvertGroupUnit(Short(a[0]), Text(a[1]), Real(a[2]), Boolean(a[3])));
         },
         {}},
        {"GetGroupDecimalString",
         Access::Method,
         1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<U>(o).GetGroupDecimalString(Short(a[0]))); },
         {}},
        {"UnitNumber", Access::ReadWrite, 1,
         [](DimsoObject& o, const Args& a) { return DispatchValue(As<U>(o).UnitNumber(Short(a[0]))); },
         [](DimsoObject& o, const Args& a) { As<U>(o).SetUnitNumber(Short(a[0]), Short(a.back())); }},
    };
    // UnitNumber, the last row, is an indexed property that is read with one argument and written
    // with two. To write 3 at index 2 the arguments are {2, 3}: the index comes from the front and
    // the value from the back.
    return members;
}

// With nullptr, GetIdOfName answers -1 and Invoke reports an unknown member. A new kind needs its
// own case here before its members can be called.
const std::vector<Member>* MembersOf(const DimsoObject& object)
{
    switch (object.ObjectKind()) {
    case DimsoObject::Kind::Connection: return &ConnectionMembers();
    case DimsoObject::Kind::Data: return &DataMembers();
    case DimsoObject::Kind::List: return &ListMembers();
    case DimsoObject::Kind::Unit: return &UnitMembers();
    case DimsoObject::Kind::Set: return nullptr;  // never handed out
    }
    return nullptr;
}

}  // namespace

// The same name can have different ids in different classes: "SetGroup" gives 9 on a data object
// and 11 on a unit.
int GetIdOfName(const DimsoObject& object, std::string_view name)
{
    const auto* members = MembersOf(object);
    if (!members) return -1;
    for (std::size_t i = 0; i < members->size(); ++i)
        if (EqualsNoCase((*members)[i].name, name)) return static_cast<int>(i) + 1;
    return -1;
}

// The checks here come before the member's lambda runs. Exceptions thrown by the typed method
// itself pass through unchanged.
DispatchValue Invoke(DimsoObject& object, int dispId, InvokeKind kind, const Args& args)
{
    const auto* members = MembersOf(object);
    // This must come before the table is indexed. It also catches the -1 that GetIdOfName returns
    // for an unknown name.
    if (!members || dispId < 1 || dispId > static_cast<int>(members->size())) Fail("unknown member");
    const Member& member = (*members)[static_cast<std::size_t>(dispId - 1)];
    const bool isMethod = member.access == Access::Method;
    switch (kind) {
    case InvokeKind::Method:
    case InvokeKind::PropertyGet:
        // One comparison covers both mismatches: a property called as a method and a method read
        // as a property.
        if (isMethod != (kind == InvokeKind::Method)) Fail(std::string("wrong kind of call of ") + member.name);
        // The count must match exactly, as there are no optional arguments. This keeps the
        // lambdas' indexing within the vector.
        if (static_cast<int>(args.size()) != member.argCount)
            Fail(std::string("wrong number of arguments of ") + member.name);
        return member.call(object, args);
    case InvokeKind::PropertyPut:
        // Other rows have an empty `put`, and calling that would throw std::bad_function_call
        // instead of DispatchError.
        if (member.access != Access::ReadWrite) Fail(std::string(member.name) + " cannot be written");
        // The new value comes on top of the arguments of a read, so writing Name takes 1 and
        // writing UnitNumber takes 2.
        if (static_cast<int>(args.size()) != member.argCount + 1)
            Fail(std::string("wrong number of arguments of ") + member.name);
        member.put(object, args);
        return {};
    }
    // Reached only with a value outside the enumeration.
    Fail("unknown kind of call");
}

}  // namespace quella
