#include "Platform/Shell/InfoDictionary.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/RegularFile.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<rapidjson::Document> g_Info;
bool g_Overridden = false;
std::string g_OverrideText;

std::unique_ptr<rapidjson::Document> Parse(const std::string& text, bool report) {
    auto document = std::make_unique<rapidjson::Document>();
    document->Parse(text.c_str(), text.size());
    if (document->HasParseError() || !document->IsObject()) {
        if (report) {
            const char* why = document->HasParseError() ? rapidjson::GetParseError_En(document->GetParseError())
                                                        : "the top level is not an object";
            std::fprintf(stderr, "Info.json is damaged: %s at offset %zu\n", why,
                         document->HasParseError() ? document->GetErrorOffset() : size_t(0));
        }
        document->SetObject();
    }
    return document;
}

const rapidjson::Document& Info() {
    if (g_Info == nullptr) {
        if (g_Overridden) {
            g_Info = Parse(g_OverrideText, true);
        } else {
            std::string text;
            if (ReadRegularFile((GetApplicationContentsFolder() + "/Info.json").c_str(), text) ==
                RegularFileOpen::kOpened) {
                g_Info = Parse(text, true);
            } else {
                g_Info = std::make_unique<rapidjson::Document>();
                g_Info->SetObject();
            }
        }
    }
    return *g_Info;
}

const rapidjson::Value* Find(const char* key) {
    const rapidjson::Document& info = Info();
    auto found = info.FindMember(key);
    return found != info.MemberEnd() ? &found->value : nullptr;
}

} // namespace

bool InfoHasKey(const char* key) {
    return Find(key) != nullptr;
}

std::string InfoString(const char* key, const std::string& fallback) {
    const rapidjson::Value* value = Find(key);
    return value != nullptr && value->IsString() ? std::string(value->GetString(), value->GetStringLength()) : fallback;
}

int32_t InfoInt(const char* key, int32_t fallback) {
    const rapidjson::Value* value = Find(key);
    if (value == nullptr) {
        return fallback;
    }
    if (value->IsInt()) {
        return value->GetInt();
    }
    if (value->IsNumber()) {
        const double number = value->GetDouble();
        return number >= -2147483648.0 && number <= 2147483647.0 ? int32_t(number) : fallback;
    }
    if (value->IsString()) {
        return int32_t(std::strtol(value->GetString(), nullptr, 10));
    }
    if (value->IsBool()) {
        return value->GetBool() ? 1 : 0;
    }
    return fallback;
}

bool InfoBool(const char* key, bool fallback) {
    const rapidjson::Value* value = Find(key);
    return value != nullptr && value->IsBool() ? value->GetBool() : fallback;
}

int64_t InfoInteger(const char* key, int64_t fallback) {
    const rapidjson::Value* value = Find(key);
    return value != nullptr && value->IsInt64() ? value->GetInt64() : fallback;
}

std::vector<std::string> InfoStringArray(const char* key) {
    std::vector<std::string> texts;
    const rapidjson::Value* value = Find(key);
    if (value != nullptr && value->IsArray()) {
        for (const rapidjson::Value& item : value->GetArray()) {
            if (item.IsString()) {
                texts.emplace_back(item.GetString(), item.GetStringLength());
            }
        }
    }
    return texts;
}

void ReleaseInfoDictionary() {
    g_Info.reset();
}

void SetInfoDictionaryText(const char* json) {
    g_Info.reset();
    g_Overridden = json != nullptr;
    g_OverrideText = json != nullptr ? json : "";
}
