#include "Platform/ScriptRuntime/System/IO/Path.h"

#include "Platform/ScriptRuntime/System/Exception.h"

#include <cstdlib>
#include <unistd.h>

namespace System::IO {

namespace {

std::u16string_view Checked(String* path, const char* name) {
    if (path == nullptr) {
        ScriptRaise(ScriptArgumentNullException(name));
    }
    return path->View();
}

size_t ExtensionStart(std::u16string_view path) {
    for (size_t i = path.size(); i > 0; --i) {
        char16_t c = path[i - 1];
        if (c == u'/') {
            break;
        }
        if (c == u'.') {
            return i == path.size() ? std::u16string_view::npos : i - 1;
        }
    }
    return std::u16string_view::npos;
}

} // namespace

String* Path::Combine(String* first, String* second) {
    std::u16string_view a = Checked(first, "path1");
    std::u16string_view b = Checked(second, "path2");
    if (b.empty()) {
        return first;
    }
    if (a.empty() || b[0] == u'/') {
        return second;
    }
    std::u16string joined(a);
    if (joined.back() != u'/') {
        joined += u'/';
    }
    joined += b;
    return String::New(joined);
}

String* Path::Combine(String* first, String* second, String* third) {
    Checked(third, "path3");
    return Combine(Combine(first, second), third);
}

String* Path::GetFileName(String* path) {
    if (path == nullptr) {
        return nullptr;
    }
    std::u16string_view view = path->View();
    size_t slash = view.find_last_of(u'/');
    return slash == std::u16string_view::npos ? path : String::New(view.substr(slash + 1));
}

String* Path::GetFileNameWithoutExtension(String* path) {
    String* name = GetFileName(path);
    if (name == nullptr) {
        return nullptr;
    }
    size_t dot = name->View().find_last_of(u'.');
    return dot == std::u16string_view::npos ? name : String::New(name->View().substr(0, dot));
}

String* Path::GetDirectoryName(String* path) {
    if (path == nullptr) {
        return nullptr;
    }
    std::u16string_view view = path->View();
    if (view.empty()) {
        ScriptThrow<ArgumentException>("The path is not of a legal form.");
    }
    size_t slash = view.find_last_of(u'/');
    if (slash == std::u16string_view::npos) {
        return String::Empty();
    }
    std::u16string_view folder = view.substr(0, slash);
    while (!folder.empty() && folder.back() == u'/') {
        folder.remove_suffix(1);
    }
    if (folder.empty()) {
        return view.size() > 1 && view.find_first_not_of(u'/') != std::u16string_view::npos ? String::New(u"/")
                                                                                            : nullptr;
    }
    return String::New(folder);
}

String* Path::GetExtension(String* path) {
    if (path == nullptr) {
        return nullptr;
    }
    size_t dot = ExtensionStart(path->View());
    return dot == std::u16string_view::npos ? String::Empty() : String::New(path->View().substr(dot));
}

bool Path::HasExtension(String* path) {
    return path != nullptr && ExtensionStart(path->View()) != std::u16string_view::npos;
}

String* Path::ChangeExtension(String* path, String* extension) {
    if (path == nullptr) {
        return nullptr;
    }
    std::u16string_view view = path->View();
    size_t dot = ExtensionStart(view);
    std::u16string changed(view.substr(0, dot));
    if (dot == std::u16string_view::npos && !view.empty() && view.back() == u'.') {
        changed.pop_back();
    }
    if (extension != nullptr) {
        if (extension->GetLength() == 0 || extension->View()[0] != u'.') {
            changed += u'.';
        }
        changed += extension->View();
    }
    return String::New(changed);
}

bool Path::IsPathRooted(String* path) {
    return path != nullptr && path->GetLength() > 0 && path->View()[0] == u'/';
}

String* Path::GetFullPath(String* path) {
    std::u16string_view view = Checked(path, "path");
    if (view.empty()) {
        ScriptThrow<ArgumentException>("The path is not of a legal form.");
    }
    std::u16string absolute;
    if (view[0] != u'/') {
        char* folder = ::getcwd(nullptr, 0);
        absolute = ScriptUtf8ToUtf16(folder ? folder : "/");
        std::free(folder);
        absolute += u'/';
    }
    absolute += view;
    std::u16string result;
    size_t at = 0;
    while (at <= absolute.size()) {
        size_t end = absolute.find(u'/', at);
        if (end == std::u16string::npos) {
            end = absolute.size();
        }
        std::u16string_view part(absolute.data() + at, end - at);
        if (part == u"..") {
            size_t slash = result.find_last_of(u'/');
            result.resize(slash == std::u16string::npos ? 0 : slash);
        } else if (!part.empty() && part != u".") {
            result += u'/';
            result += part;
        }
        at = end + 1;
    }
    if (result.empty() || (view.back() == u'/' && result.back() != u'/')) {
        result += u'/';
    }
    return String::New(result);
}

String* Path::GetTempPath() {
    const char* folder = std::getenv("TMPDIR");
    std::string text = folder && *folder ? folder : "/tmp";
    if (text.back() != '/') {
        text += '/';
    }
    return String::NewUtf8(text);
}

} // namespace System::IO
