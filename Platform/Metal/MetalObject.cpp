#include "Platform/Metal/MetalObject.h"

namespace mtl {

const Class* Bundle::ClassNamed(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    auto found = m_Classes.find(name);
    return found != m_Classes.end() ? &found->second : nullptr;
}

void Bundle::AddClass(std::string name, Class::Factory factory) {
    m_Classes.insert_or_assign(name, Class(name, factory));
}

void Bundle::RemoveClass(const char* name) {
    m_Classes.erase(name);
}

Ref<Error> Error::Make(const char* description, const char* failureReason) {
    auto* error = new Error();
    if (description != nullptr) {
        error->m_Description = description;
        error->m_HasDescription = true;
    }
    if (failureReason != nullptr) {
        error->m_Reason = failureReason;
        error->m_HasReason = true;
    }
    return Ref<Error>::Adopt(error);
}

const std::string& Call::Text(size_t i) const {
    static const std::string kEmpty;
    return i < args.size() ? args[i].text : kEmpty;
}

void CallRecord::Add(Call call) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.push_back(std::move(call));
}

std::vector<Call> CallRecord::Calls() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Calls;
}

std::vector<Call> CallRecord::Named(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Call> result;
    for (const Call& call : m_Calls) {
        if (call.name == name) {
            result.push_back(call);
        }
    }
    return result;
}

size_t CallRecord::Count(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t count = 0;
    for (const Call& call : m_Calls) {
        count += call.name == name ? 1 : 0;
    }
    return count;
}

void CallRecord::Clear() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.clear();
}

CallBuilder& CallBuilder::Int(int64_t value) {
    Call::Arg arg;
    arg.kind = Call::Arg::kInteger;
    arg.integer = value;
    m_Call.args.push_back(std::move(arg));
    return *this;
}

CallBuilder& CallBuilder::Real(double value) {
    Call::Arg arg;
    arg.kind = Call::Arg::kReal;
    arg.real = value;
    m_Call.args.push_back(std::move(arg));
    return *this;
}

CallBuilder& CallBuilder::Obj(const Object* value) {
    Call::Arg arg;
    arg.kind = Call::Arg::kObject;
    arg.object = value;
    m_Call.args.push_back(std::move(arg));
    return *this;
}

CallBuilder& CallBuilder::Text(std::string value) {
    Call::Arg arg;
    arg.kind = Call::Arg::kText;
    arg.text = std::move(value);
    m_Call.args.push_back(std::move(arg));
    return *this;
}

void CallBuilder::Done() {
    if (m_Record != nullptr) {
        m_Record->Add(std::move(m_Call));
    }
}

} // namespace mtl
