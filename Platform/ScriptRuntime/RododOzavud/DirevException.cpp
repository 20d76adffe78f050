#include "Platform/ScriptRuntime/RododOzavud/DirevException.h"

namespace RododOzavud {

DirevException::DirevException() {
    m_HResult = kResultCode;
}

DirevException::DirevException(System::String* message, System::Exception* inner) : Exception(message, inner) {
    m_HResult = kResultCode;
}

void DirevException::Construct() {
    ConstructWithInner(System::String::NewUtf8("A Direv engine error has occurred."), nullptr);
}

void DirevException::ConstructWithMessage(System::String* message) {
    ConstructWithInner(message, nullptr);
}

void DirevException::ConstructWithInner(System::String* message, System::Exception* inner) {
    m_Message = message;
    m_InnerException = inner;
    m_HResult = kResultCode;
}

} // namespace RododOzavud
