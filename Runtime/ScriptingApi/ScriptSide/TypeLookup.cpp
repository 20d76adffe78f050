#include "Runtime/ScriptingApi/ScriptSide/TypeLookup.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// Offset of the first comma outside brackets, npos when there is none.
size_t TopLevelComma(std::string_view name) {
    int depth = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '[' || c == '<') {
            ++depth;
        } else if (c == ']' || c == '>') {
            --depth;
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool StartsWithKeyword(std::string_view part, std::string_view keyword) {
    part = Trimmed(part);
    return part.size() > keyword.size() && part.substr(0, keyword.size()) == keyword &&
           Trimmed(part.substr(keyword.size())).starts_with('=');
}

} // namespace

std::string ScriptAssemblyQualifiedName(const ScriptClass* klass) {
    if (klass == nullptr) {
        return std::string();
    }
    return klass->GetFullName() + ", " + klass->GetAssemblyName() + ", Version=0.0.0.0, Culture=neutral, " +
           "PublicKeyToken=null";
}

ScriptClass* FindScriptClassByFullName(const ScriptImage* image, std::string_view fullName) {
    if (image == nullptr || fullName.empty()) {
        return nullptr;
    }
    // The namespace ends at the last dot before any nested class.
    const size_t nested = fullName.find('+');
    const size_t dot = fullName.substr(0, nested).rfind('.');
    std::string_view nameSpace = dot == std::string_view::npos ? std::string_view() : fullName.substr(0, dot);
    std::string name(dot == std::string_view::npos ? fullName : fullName.substr(dot + 1));
    for (char& c : name) {
        if (c == '+') {
            c = '/';
        }
    }
    return image->FindClass(nameSpace, name);
}

ScriptClass* FindScriptClassByTypeName(std::string_view typeName, std::string_view defaultAssembly) {
    typeName = Trimmed(typeName);
    const size_t comma = TopLevelComma(typeName);
    if (comma == std::string_view::npos) {
        ScriptClass* found =
            defaultAssembly.empty() ? nullptr : FindScriptClassByFullName(ScriptImage::Find(defaultAssembly), typeName);
        return found != nullptr ? found : FindScriptClassByFullName(ScriptImage::GetCorlib(), typeName);
    }
    std::string_view assembly = typeName.substr(comma + 1);
    assembly = Trimmed(assembly.substr(0, assembly.find(',')));
    if (assembly.empty()) {
        return nullptr;
    }
    return FindScriptClassByFullName(ScriptImage::Find(assembly), Trimmed(typeName.substr(0, comma)));
}

std::string TrimAssemblyVersionParts(std::string_view typeName) {
    size_t earliest = std::string_view::npos;
    for (size_t comma = typeName.find(','); comma != std::string_view::npos; comma = typeName.find(',', comma + 1)) {
        std::string_view part = typeName.substr(comma + 1);
        part = part.substr(0, part.find(','));
        if (StartsWithKeyword(part, "Version") || StartsWithKeyword(part, "Culture") ||
            StartsWithKeyword(part, "PublicKeyToken")) {
            earliest = comma;
            break;
        }
    }
    return std::string(earliest == std::string_view::npos ? typeName : typeName.substr(0, earliest));
}

namespace RododOzavud {

System::Type* TypeLookup::GetType(System::String* typeName, System::String* assemblyName) {
    try {
        ScriptImage* image = assemblyName != nullptr ? ScriptImage::Find(assemblyName->ToUtf8()) : nullptr;
        if (image == nullptr) {
            ScriptRaiseNullReference();
        }
        if (typeName == nullptr) {
            ScriptRaise(ScriptArgumentNullException("name"));
        }
        ScriptClass* klass = FindScriptClassByFullName(image, typeName->ToUtf8());
        return klass != nullptr ? klass->GetTypeObject() : nullptr;
    } catch (const ScriptException& error) {
        // The one error class the lookup turns into "no type".
        if (error.GetException()->GetClass() == System::NullReferenceException::StaticClass()) {
            return nullptr;
        }
        throw;
    }
}

} // namespace RododOzavud
