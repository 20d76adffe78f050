#include "Platform/ScriptRuntime/ScriptLiveness.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Array.h"

namespace {

System::Object* ReferenceAt(const char* address) {
    return *reinterpret_cast<System::Object* const*>(address);
}

// Value types whose fields may hold references; enums and plain numbers do not.
bool MayHoldReferences(const ScriptClass* klass) {
    return klass != nullptr && klass->IsValueType() && !klass->IsEnum() && !klass->GetFields().empty();
}

} // namespace

ScriptLiveness::ScriptLiveness(ScriptClass* filter, int32_t batchSize, Callback callback, void* userData)
    : m_Filter(filter), m_BatchSize(batchSize > 0 ? batchSize : 1), m_Callback(callback), m_UserData(userData) {}

ScriptLiveness::~ScriptLiveness() {
    End();
}

void ScriptLiveness::FromRoot(System::Object* root) {
    Push(root);
    Drain();
}

void ScriptLiveness::FromStatics() {
    for (ScriptImage* image : ScriptImage::GetLoaded()) {
        for (ScriptClass* klass : image->GetClasses()) {
            for (ScriptField* field : klass->GetFields()) {
                const ScriptType* type = field->GetType();
                if (!field->IsStatic() || type == nullptr || field->GetStaticAddress() == nullptr) {
                    continue;
                }
                auto* address = static_cast<const char*>(field->GetStaticAddress());
                if (type->IsReference()) {
                    Push(ReferenceAt(address));
                } else if (MayHoldReferences(type->GetClass())) {
                    ScanValue(type->GetClass(), address);
                }
            }
        }
    }
    Drain();
}

void ScriptLiveness::End() {
    Flush();
}

void ScriptLiveness::Push(System::Object* object) {
    if (object != nullptr && m_Visited.insert(object).second) {
        m_Pending.push_back(object);
    }
}

void ScriptLiveness::Drain() {
    while (!m_Pending.empty()) {
        System::Object* object = m_Pending.back();
        m_Pending.pop_back();
        Visit(object);
    }
}

void ScriptLiveness::Visit(System::Object* object) {
    const ScriptClass* klass = object->GetClass();
    if (klass == nullptr) {
        return;
    }
    if (m_Filter == nullptr || klass->IsSubclassOf(m_Filter)) {
        Report(object);
    }
    auto* base = reinterpret_cast<const char*>(object);
    if (klass->IsArray()) {
        auto* array = static_cast<System::Array*>(object);
        const ScriptClass* element = klass->GetElementClass();
        bool references = element->GetType()->IsReference();
        if (!references && !MayHoldReferences(element)) {
            return;
        }
        for (size_t i = 0; i < array->GetLength(); ++i) {
            auto* address = static_cast<const char*>(array->GetElementAddress(i));
            if (references) {
                Push(ReferenceAt(address));
            } else {
                ScanValue(element, address);
            }
        }
        return;
    }
    if (klass->IsValueType()) {
        ScanValue(klass, base + sizeof(System::Object)); // a boxed value
        return;
    }
    for (const ScriptClass* declaring = klass; declaring != nullptr; declaring = declaring->GetParent()) {
        for (ScriptField* field : declaring->GetFields()) {
            const ScriptType* type = field->GetType();
            if (field->IsStatic() || type == nullptr) {
                continue;
            }
            if (type->IsReference()) {
                Push(ReferenceAt(base + field->GetOffset()));
            } else if (MayHoldReferences(type->GetClass())) {
                ScanValue(type->GetClass(), base + field->GetOffset());
            }
        }
    }
}

void ScriptLiveness::ScanValue(const ScriptClass* valueClass, const char* value) {
    for (ScriptField* field : valueClass->GetFields()) {
        const ScriptType* type = field->GetType();
        if (field->IsStatic() || type == nullptr) {
            continue;
        }
        if (type->IsReference()) {
            Push(ReferenceAt(value + field->GetOffset()));
        } else if (MayHoldReferences(type->GetClass()) && type->GetClass() != valueClass) {
            ScanValue(type->GetClass(), value + field->GetOffset());
        }
    }
}

void ScriptLiveness::Report(System::Object* object) {
    m_Batch.push_back(object);
    if (static_cast<int32_t>(m_Batch.size()) >= m_BatchSize) {
        Flush();
    }
}

void ScriptLiveness::Flush() {
    if (m_Batch.empty() || m_Callback == nullptr) {
        m_Batch.clear();
        return;
    }
    m_Callback(m_Batch.data(), static_cast<int32_t>(m_Batch.size()), m_UserData);
    m_Batch.clear();
}
