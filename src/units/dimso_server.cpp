/*
 * Creates the server's objects and keeps track of those alive. A ProgID leads through
 * ClassRegistry to a server, from there to a class factory, and from the factory to one of the
 * server's New methods. The server lists its data objects by weak reference, so the list does not
 * keep them alive, and CDimsoConnection searches that list before it loads a file. Factory locks
 * and live object counts together decide whether the library may be unloaded.
 */
#include "units/dimso_server.h"

#include <algorithm>

#include "units/unit_text.h"

namespace quella {

// ---------------------------------------------------------------- DimsoClassFactory

DimsoClassFactory::DimsoClassFactory(std::shared_ptr<DimsoServer> server, std::string classId)
    : server_(std::move(server)), classId_(std::move(classId))
{}

// Gives back the locks this factory still holds; otherwise the server's total would never return
// to 0 and DllCanUnloadNow would stay false.
DimsoClassFactory::~DimsoClassFactory() { server_->factoryLocks_ -= locks_; }

std::shared_ptr<DimsoObject> DimsoClassFactory::CreateInstance() const
{
    if (classId_ == kDimsoConnectionClassId) return server_->NewConnection();
    if (classId_ == kDimsoDataClassId) return server_->NewData();
    if (classId_ == kDimsoUnitClassId) return server_->NewUnit();
    return nullptr;
}

// Each factory counts its own locks, so an unlock without a matching lock is ignored. If one
// factory has locked twice and another unlocks, the server's total stays 2.
void DimsoClassFactory::LockServer(bool lock)
{
    if (lock) {
        ++locks_;
        ++server_->factoryLocks_;
    } else if (locks_ > 0) {
        --locks_;
        --server_->factoryLocks_;
    }
}

// ---------------------------------------------------------------- DimsoServer

std::shared_ptr<DimsoServer> DimsoServer::Create(std::filesystem::path serverFolder)
{
    // make_shared needs a public constructor, and the Passkey argument steers callers to Create.
    // The server must have a shared owner because its methods use shared_from_this.
    return std::make_shared<DimsoServer>(Passkey{}, std::move(serverFolder));
}

DimsoServer::DimsoServer(Passkey, std::filesystem::path serverFolder) : serverFolder_(std::move(serverFolder)) {}

DimsoServer::~DimsoServer() = default;

std::filesystem::path DimsoServer::PathInServerFolder(std::string_view fileName) const
{
    const std::string_view name = FileNamePart(fileName);
    // Without this test, joining an empty name would give the folder itself.
    if (name.empty()) return {};
    return serverFolder_ / std::filesystem::path(std::string(name));
}

std::shared_ptr<CDimsoConnection> DimsoServer::NewConnection()
{
    return std::make_shared<CDimsoConnection>(shared_from_this());
}

// The first object gets id 1. After 32767 the cast wraps to -32768, so ids are neither always
// positive nor unique for ever.
std::shared_ptr<CDimsoData> DimsoServer::NewData()
{
    // The id is a 16-bit counter, as the clients store it.
    nextDataId_ = static_cast<std::int16_t>(nextDataId_ + 1);
    auto data = std::make_shared<CDimsoData>(shared_from_this(), nextDataId_);
    ForgetExpiredFiles();
    loadedFiles_.push_back(data);
    return data;
}

std::shared_ptr<CDimsoUnit> DimsoServer::NewUnit() { return std::make_shared<CDimsoUnit>(shared_from_this()); }

std::shared_ptr<DimsoClassFactory> DimsoServer::DllGetClassObject(std::string_view classId)
{
    if (classId != kDimsoConnectionClassId && classId != kDimsoDataClassId && classId != kDimsoUnitClassId)
        return nullptr;
    return std::make_shared<DimsoClassFactory>(shared_from_this(), std::string(classId));
}

// Live lists do not count here, and neither does a factory that exists without a lock.
bool DimsoServer::DllCanUnloadNow() const
{
    return factoryLocks_ == 0 && LiveObjectCount(DimsoObject::Kind::Connection) == 0 &&
           LiveObjectCount(DimsoObject::Kind::Data) == 0 && LiveObjectCount(DimsoObject::Kind::Unit) == 0;
}

bool DimsoServer::DllRegisterServer(ClassRegistry& registry)
{
    // The registry entries share ownership, so the server lives at least as long as they do.
    auto self = shared_from_this();
    registry.RegisterClass(std::string(kDimsoConnectionProgId), std::string(kDimsoConnectionClassId), self);
    registry.RegisterClass(std::string(kDimsoDataProgId), std::string(kDimsoDataClassId), self);
    registry.RegisterClass(std::string(kDimsoUnitProgId), std::string(kDimsoUnitClassId), self);
    return true;
}

void DimsoServer::ForgetExpiredFiles()
{
    std::erase_if(loadedFiles_, [](const std::weak_ptr<CDimsoData>& file) { return file.expired(); });
}

// The strong references returned keep the objects alive while the caller goes through them.
// Expired entries are skipped here and removed at the next NewData.
std::vector<std::shared_ptr<CDimsoData>> DimsoServer::LoadedFiles() const
{
    std::vector<std::shared_ptr<CDimsoData>> out;
    for (const auto& file : loadedFiles_)
        if (auto data = file.lock()) out.push_back(std::move(data));
    return out;
}

int DimsoServer::LiveObjectCount() const
{
    int total = 0;
    for (int count : live_) total += count;
    return total;
}

int DimsoServer::LiveObjectCount(DimsoObject::Kind kind) const { return live_[static_cast<int>(kind)]; }

// ---------------------------------------------------------------- CDimsoConnection

CDimsoConnection::CDimsoConnection(std::shared_ptr<DimsoServer> server)
    : DimsoObject(std::move(server), Kind::Connection)
{}

std::shared_ptr<CDimsoData> CDimsoConnection::FindDimsoData(std::string_view fileName, bool create)
{
    if (fileName.empty()) return nullptr;
    // Only the requested name is put in upper case here, so a match relies on the data objects
    // giving their names and paths in upper case.
    const std::string name = AsciiUpper(fileName);
    const std::string inServerFolder = AsciiUpper(Server()->PathInServerFolder(fileName).string());
    for (const auto& data : Server()->LoadedFiles()) {
        if (data->GetFilename().empty()) continue;
        if (name == data->GetFilename() || name == data->GetFilePath() ||
            (!inServerFolder.empty() && inServerFolder == data->GetFilePath()))
            return data;
    }
    if (!create) return nullptr;
    // NewData lists the object before its file is loaded, so a failed load still uses up an id.
    auto data = Server()->NewData();
    if (data->LoadFile(fileName) != 0) return nullptr;  // dropping the only reference forgets it
    return data;
}

// ---------------------------------------------------------------- ClassRegistry

void ClassRegistry::RegisterClass(std::string progId, std::string classId, std::shared_ptr<DimsoServer> server)
{
    // Upper-case keys make lookups ignore case. Registering a ProgID again replaces its class id
    // and server.
    entries_[AsciiUpper(progId)] = Entry{std::move(classId), std::move(server)};
}

bool ClassRegistry::IsRegistered(std::string_view progId) const { return entries_.contains(AsciiUpper(progId)); }

std::string ClassRegistry::ClassIdOf(std::string_view progId) const
{
    auto it = entries_.find(AsciiUpper(progId));
    return it == entries_.end() ? std::string() : it->second.classId;
}

std::shared_ptr<DimsoObject> ClassRegistry::CreateObject(std::string_view progId) const
{
    auto it = entries_.find(AsciiUpper(progId));
    if (it == entries_.end() || !it->second.server) return nullptr;
    auto factory = it->second.server->DllGetClassObject(it->second.classId);
    return factory ? factory->CreateInstance() : nullptr;
}

}  // namespace quella
