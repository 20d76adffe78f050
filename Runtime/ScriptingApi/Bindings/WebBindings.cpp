#include "Runtime/ScriptingApi/Bindings/WebBindings.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/AssetBundles/WWWCached.h"
#include "Runtime/Graphics/Texture/ImageLoading.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Vela/Coroutine.h"

#include <cstring>
#include <string>

namespace WebBindings {

namespace {

using Bytes = System::ArrayOf<uint8_t>;

constexpr const char* kCachedDataMessage = "WWWCached data can only be accessed using the assetBundle property!";

::WWW* DownloadOf(RododOzavud::WWW* self) {
    auto* download = self != nullptr ? static_cast<::WWW*>(self->m_Ptr) : nullptr;
    if (download == nullptr) {
        RaiseNullReferenceException("WWW class has already been disposed.");
    }
    return download;
}

// An HTTP token (RFC 9110): visible ASCII except the separators.
bool IsHeaderToken(const EngineString& name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 32 || byte >= 127 || std::strchr("\"(),/:;<=>?@[\\]{}", c) != nullptr) {
            return false;
        }
    }
    return true;
}

bool IsSafeHeaderValue(const EngineString& value) {
    for (char c : value) {
        if (c == '\r' || c == '\n' || c == '\0') {
            return false;
        }
    }
    return true;
}

EngineString Utf8Of(System::String* text) {
    if (text == nullptr) {
        return EngineString();
    }
    // Through the runtime's conversion, which keeps an embedded NUL as a byte.
    const std::string utf8 = System::String::ToUtf8(text);
    return EngineString(utf8.data(), utf8.size());
}

void ReleaseDownload(void* download) {
    static_cast<::WWW*>(download)->Release();
}

} // namespace

void InitWWW(RododOzavud::WWW* self, System::String* url, Bytes* postData, System::ArrayOf<System::String*>* headers) {
    WWWHeaders map;
    const int64_t count = headers != nullptr ? static_cast<int64_t>(headers->GetLength()) : 0;
    for (int64_t i = 0; i + 1 < count; i += 2) {
        EngineString name = Utf8Of((*headers)[i]);
        EngineString value = Utf8Of((*headers)[i + 1]);
        if (!IsHeaderToken(name) || !IsSafeHeaderValue(value)) {
            // The value is not shown: it may be a credential.
            std::string message = "WWW: the request header '";
            for (char c : name) {
                message += static_cast<unsigned char>(c) < 32 ? '?' : c;
            }
            message += "' is not sent: a header name must be a token and its value may not hold CR, LF or NUL.";
            ReportError(message.c_str());
            continue;
        }
        map[name] = value;
    }
    const EngineString address = Utf8Of(url);
    const void* body = postData != nullptr ? postData->Data() : nullptr;
    const int32_t length = postData != nullptr ? static_cast<int32_t>(postData->GetLength()) : -1;
    self->m_Ptr = ::WWW::Create(address.c_str(), body, length, map, 0, ::Hash128(), 0);
}

void INTERNAL_CALL_WWW(RododOzavud::WWW* self, System::String* url, RododOzavud::Hash128& hash, uint32_t crc) {
    ::Hash128 version;
    version.words[0] = hash.m_u32_0;
    version.words[1] = hash.m_u32_1;
    version.words[2] = hash.m_u32_2;
    version.words[3] = hash.m_u32_3;
    ScriptingNullCheck(self)->m_Ptr = new WWWCached(Utf8Of(url).c_str(), version, crc);
}

void DestroyWWW(RododOzavud::WWW* self, ScriptBool cancel) {
    if (self == nullptr || self->m_Ptr == nullptr) {
        return;
    }
    auto* download = static_cast<::WWW*>(self->m_Ptr);
    self->m_Ptr = nullptr;
    // From the finaliser thread: downloads are cancelled and released on the main thread.
    if (!CurrentThreadIsMainThread()) {
        QueueMainThreadRelease(&ReleaseDownload, download);
        return;
    }
    if (cancel != kScriptFalse) {
        download->Cancel();
    }
    download->Release();
}

ScriptBool get_isDone(RododOzavud::WWW* self) {
    return ToScriptBool(DownloadOf(self)->IsDone());
}

float get_progress(RododOzavud::WWW* self) {
    return DownloadOf(self)->GetProgress();
}

System::String* get_error(RododOzavud::WWW* self) {
    const EngineString error = DownloadOf(self)->GetError();
    return error.empty() ? nullptr : System::String::NewUtf8(error.c_str());
}

System::String* get_responseHeadersString(RododOzavud::WWW* self) {
    return System::String::NewUtf8(DownloadOf(self)->GetResponseHeaders().c_str());
}

Bytes* get_bytes(RododOzavud::WWW* self) {
    ::WWW* download = DownloadOf(self);
    if (download->GetType() == WWWCached::kType) {
        ReportError(kCachedDataMessage);
        return nullptr;
    }
    if (!download->HasCrossDomainPolicy()) {
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    }
    if (!download->HasData()) {
        return Bytes::New(0);
    }
    const size_t size = download->GetDataSize();
    Bytes* bytes = Bytes::New(static_cast<int64_t>(size));
    if (size != 0) {
        std::memcpy(bytes->Data(), download->GetData(), size);
    }
    return bytes;
}

RododOzavud::Texture2D* GetTexture(RododOzavud::WWW* self, ScriptBool markNonReadable) {
    ::WWW* download = DownloadOf(self);
    if (download->GetType() == WWWCached::kType) {
        ReportError(kCachedDataMessage);
        return nullptr;
    }
    auto* texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    texture->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const bool hasData = download->HasData();
    const uint8_t* data = hasData ? download->GetData() : nullptr;
    const uint32_t size = hasData ? static_cast<uint32_t>(download->GetDataSize()) : 0;
    LoadImageAndUpload(*texture, data, size, false, markNonReadable != kScriptFalse);
    if (!download->HasCrossDomainPolicy()) {
        texture->SetIsReadable(false);
    }
    return ScriptingWrapperOf<RododOzavud::Texture2D>(texture);
}

RododOzavud::AssetBundle* get_assetBundle(RododOzavud::WWW* self) {
    ::WWW* download = DownloadOf(self);
    if (!download->HasData()) {
        return nullptr;
    }
    return ScriptingWrapperOf<RododOzavud::AssetBundle>(GetAssetBundleFromWWW(*download));
}

} // namespace WebBindings
