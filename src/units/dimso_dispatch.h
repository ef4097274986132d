#pragma once
// Late-bound calls of the server's objects by dispatch id or member name, with the
// ids of the server's dispatch tables. Typed C++ calls are the normal way in; this
// serves clients that address members by number, as the selector's tables do.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "units/dimso.h"

namespace quella {

using DispatchValue = std::variant<std::monostate, bool, int, double, std::string, std::shared_ptr<DimsoObject>>;

enum class InvokeKind { Method, PropertyGet, PropertyPut };

// An unknown member, a write of a read-only property, or unusable arguments. The
// object is unchanged.
class DispatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The dispatch id of a member of the object's class (names in any case); -1 when none.
int GetIdOfName(const DimsoObject& object, std::string_view name);

// Calls member `dispId`. 16-bit results come back as int, Booleans as bool, texts
// as std::string, objects as a shared DimsoObject (empty when none). An argument of
// another class where an object is expected counts as no object.
DispatchValue Invoke(DimsoObject& object, int dispId, InvokeKind kind, const std::vector<DispatchValue>& args = {});

}  // namespace quella
