#include "Platform/ScriptRuntime/ScriptImage.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"

#include <atomic>

namespace {

struct ImageRegistry {
    std::vector<std::unique_ptr<ScriptImage>> images;
};

ImageRegistry& Registry() {
    static ImageRegistry* registry = new ImageRegistry();
    return *registry;
}

std::string_view WithoutDll(std::string_view name) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".dll") {
        name.remove_suffix(4);
    }
    return name;
}

} // namespace

ScriptImage::ScriptImage(std::string name) : m_Name(std::move(name)) {}

ScriptImage::~ScriptImage() = default;

std::recursive_mutex& ScriptMetadataMutex() {
    static std::recursive_mutex* mutex = new std::recursive_mutex();
    return *mutex;
}

ScriptImage* ScriptImage::Find(std::string_view name) {
    name = WithoutDll(name);
    std::lock_guard lock(ScriptMetadataMutex());
    for (auto& image : Registry().images) {
        if (image->m_Name == name) {
            return image.get();
        }
    }
    return nullptr;
}

ScriptImage* ScriptImage::Load(std::string_view name) {
    std::lock_guard lock(ScriptMetadataMutex());
    if (ScriptImage* found = Find(name)) {
        return found;
    }
    if (Registry().images.empty() && WithoutDll(name) != "mscorlib") {
        GetCorlib();
        // Registering the core library may have made this image already (the engine's exception lives in
        // "RododOzavud"): a second image of one name would hide the classes of the first.
        if (ScriptImage* found = Find(name)) {
            return found;
        }
    }
    Registry().images.push_back(std::unique_ptr<ScriptImage>(new ScriptImage(std::string(WithoutDll(name)))));
    return Registry().images.back().get();
}

ScriptImage* ScriptImage::GetCorlib() {
    static std::atomic<ScriptImage*> corlib{nullptr};
    static ScriptImage* building = nullptr;
    if (ScriptImage* image = corlib.load(std::memory_order_acquire)) {
        return image;
    }
    std::lock_guard lock(ScriptMetadataMutex());
    if (ScriptImage* image = corlib.load()) {
        return image;
    }
    // A lookup of a core class while the core classes are being registered gets the partial image.
    if (building != nullptr) {
        return building;
    }
    building = Load("mscorlib");
    ScriptRegisterCorlibClasses(building);
    corlib.store(building, std::memory_order_release);
    return building;
}

void ScriptCorlibEnsureRegistered() {
    ScriptImage::GetCorlib();
}

std::vector<ScriptImage*> ScriptImage::GetLoaded() {
    std::lock_guard lock(ScriptMetadataMutex());
    std::vector<ScriptImage*> loaded;
    for (auto& image : Registry().images) {
        loaded.push_back(image.get());
    }
    return loaded;
}

ScriptClass* ScriptImage::FindClass(std::string_view nameSpace, std::string_view name) const {
    std::lock_guard lock(ScriptMetadataMutex());
    auto found = m_ByName.find({std::string(nameSpace), std::string(name)});
    return found == m_ByName.end() ? nullptr : found->second;
}

std::vector<ScriptClass*> ScriptImage::GetClasses() const {
    std::lock_guard lock(ScriptMetadataMutex());
    std::vector<ScriptClass*> classes;
    for (auto& klass : m_Classes) {
        classes.push_back(klass.get());
    }
    return classes;
}

void ScriptImage::AddClass(ScriptClass* klass, const std::string& key) {
    std::lock_guard lock(ScriptMetadataMutex());
    m_Classes.emplace_back(klass);
    if (!key.empty()) {
        m_ByName[{klass->GetNamespace(), key}] = klass;
    }
}
