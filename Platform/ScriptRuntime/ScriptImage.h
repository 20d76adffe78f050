#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ScriptClass;

// One loaded assembly: its classes by namespace and simple name (nested classes as "Outer/Inner").
class ScriptImage {
public:
    // The core library ("mscorlib"), where the "System" classes live.
    static ScriptImage* GetCorlib();
    // The image of the assembly `name` ("RododOzavud.dll" or "RododOzavud"), made on first request.
    static ScriptImage* Load(std::string_view name);
    // A loaded image, or null.
    static ScriptImage* Find(std::string_view name);
    // Loaded images in load order (the core library first).
    static std::vector<ScriptImage*> GetLoaded();

    // "RododOzavud"; the assembly file is the name with ".dll".
    const std::string& GetName() const { return m_Name; }
    ScriptClass* FindClass(std::string_view nameSpace, std::string_view name) const;
    std::vector<ScriptClass*> GetClasses() const;

private:
    friend class ScriptClassBuilderBase;
    friend class ScriptClass;
    explicit ScriptImage(std::string name);

public:
    ~ScriptImage();

private:
    void AddClass(ScriptClass* klass, const std::string& key);

    std::string m_Name;
    std::map<std::pair<std::string, std::string>, ScriptClass*> m_ByName;
    std::vector<std::unique_ptr<ScriptClass>> m_Classes;
};

// Guards every change to the metadata (classes made at run time: arrays, generic instances, type objects).
std::recursive_mutex& ScriptMetadataMutex();
