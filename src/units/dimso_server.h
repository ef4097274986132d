#pragma once
// The conversion server as an in-process library: its process-wide state (the next
// data id, the loaded files, the object register, the load counters and the debug
// log), the connection object that finds loaded files, and class creation by ProgID.
//
// A program makes one DimsoServer and passes it by reference; tests make their own,
// so each starts clean. Objects hold the server, so it outlives all of them.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "units/dimso.h"

namespace quella {

class ClassRegistry;
class CDimsoConnection;

inline constexpr std::string_view kDimsoConnectionProgId = "DimsoSvr.DimsoConnection";
inline constexpr std::string_view kDimsoDataProgId = "DimsoSvr.DimsoData";
inline constexpr std::string_view kDimsoUnitProgId = "DimsoSvr.DimsoUnit";
inline constexpr std::string_view kDimsoConnectionClassId = "{6E1B2A40-5D3C-4F8A-9B71-2C4D5E6F7A01}";
inline constexpr std::string_view kDimsoDataClassId = "{6E1B2A40-5D3C-4F8A-9B71-2C4D5E6F7A02}";
inline constexpr std::string_view kDimsoUnitClassId = "{6E1B2A40-5D3C-4F8A-9B71-2C4D5E6F7A03}";

// Makes objects of one creatable class.
class DimsoClassFactory {
public:
    DimsoClassFactory(std::shared_ptr<DimsoServer> server, std::string classId);
    ~DimsoClassFactory();
    DimsoClassFactory(const DimsoClassFactory&) = delete;
    DimsoClassFactory& operator=(const DimsoClassFactory&) = delete;

    const std::string& ClassId() const { return classId_; }
    std::shared_ptr<DimsoObject> CreateInstance() const;
    // A locked factory keeps the library from being unloaded.
    void LockServer(bool lock);

private:
    std::shared_ptr<DimsoServer> server_;
    std::string classId_;
    int locks_ = 0;
};

class DimsoServer : public std::enable_shared_from_this<DimsoServer> {
    struct Passkey {};

public:
    // `serverFolder` stands for the folder of the server library: a units file that
    // is not found under its own name is looked for there.
    static std::shared_ptr<DimsoServer> Create(std::filesystem::path serverFolder);
    DimsoServer(Passkey, std::filesystem::path serverFolder);
    ~DimsoServer();
    DimsoServer(const DimsoServer&) = delete;
    DimsoServer& operator=(const DimsoServer&) = delete;

    const std::filesystem::path& ServerFolder() const { return serverFolder_; }
    // The file-name part of `fileName` in the server's folder; empty for an empty name.
    std::filesystem::path PathInServerFolder(std::string_view fileName) const;

    // The three creatable classes.
    std::shared_ptr<CDimsoConnection> NewConnection();
    std::shared_ptr<CDimsoData> NewData();  // empty, with the next id
    std::shared_ptr<CDimsoUnit> NewUnit();  // without quantity

    // The library's entry points. Registration enters the three ProgIDs in
    // `registry`, with this server as the one that makes their objects.
    std::shared_ptr<DimsoClassFactory> DllGetClassObject(std::string_view classId);
    bool DllCanUnloadNow() const;
    bool DllRegisterServer(ClassRegistry& registry);

    // The data objects alive, in creation order (the cache that FindDimsoData searches).
    std::vector<std::shared_ptr<CDimsoData>> LoadedFiles() const;
    // How many server objects of every class are alive (the object register).
    int LiveObjectCount() const;
    int LiveObjectCount(DimsoObject::Kind kind) const;

    // Load state shared by every load: line number, message count and debug log.
    struct LoadState {
        std::int16_t lineNumber = 0;
        std::int16_t messageCount = 0;
        std::ofstream log;
    };

private:
    LoadState& Load() { return load_; }
    friend class DimsoObject;
    friend class CDimsoData;
    friend class DimsoClassFactory;

    void Enter(DimsoObject::Kind kind) { ++live_[static_cast<int>(kind)]; }
    void Leave(DimsoObject::Kind kind) { --live_[static_cast<int>(kind)]; }
    void ForgetExpiredFiles();

    std::filesystem::path serverFolder_;
    std::int16_t nextDataId_ = 0;
    std::vector<std::weak_ptr<CDimsoData>> loadedFiles_;
    int live_[5] = {0, 0, 0, 0, 0};
    int factoryLocks_ = 0;
    LoadState load_;
};

// Finds the loaded units files of a server; it has no state of its own.
class CDimsoConnection : public DimsoObject {
public:
    explicit CDimsoConnection(std::shared_ptr<DimsoServer> server);

    // The data object already loaded from `fileName` (same name or path in any
    // case, or the same name in the server's folder); else, with `create`, a newly
    // loaded one. nullptr when the name is empty, nothing is loaded and `create` is
    // false, or the file cannot be found. A failed load is not kept.
    std::shared_ptr<CDimsoData> FindDimsoData(std::string_view fileName, bool create);
};

// The stand-in for the platform's class registration: ProgIDs with their class ids
// and the server that makes their objects. Clients create server objects by ProgID.
class ClassRegistry {
public:
    void RegisterClass(std::string progId, std::string classId, std::shared_ptr<DimsoServer> server);
    bool IsRegistered(std::string_view progId) const;
    std::string ClassIdOf(std::string_view progId) const;
    // nullptr when the ProgID is not registered.
    std::shared_ptr<DimsoObject> CreateObject(std::string_view progId) const;
    template <class T>
    std::shared_ptr<T> Create(std::string_view progId) const
    {
        return std::dynamic_pointer_cast<T>(CreateObject(progId));
    }

private:
    struct Entry {
        std::string classId;
        std::shared_ptr<DimsoServer> server;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace quella
