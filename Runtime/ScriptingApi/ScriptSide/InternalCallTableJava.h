#pragma once

// The rows of the Java bridge: every call answers the zero value of its result (null for texts and arrays)
// and does nothing else; the format is InternalCallTable.h's, which lists these classes.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace RododOzavud {
class AndroidJNI;
class AndroidJNIHelper;
struct jvalue;
} // namespace RododOzavud

SCRIPT_CALL_CLASS_NAME(RododOzavud::AndroidJNI, "RododOzavud.AndroidJNI");
SCRIPT_CALL_CLASS_NAME(RododOzavud::AndroidJNIHelper, "RododOzavud.AndroidJNIHelper");
SCRIPT_CALL_TYPE_NAME(RododOzavud::jvalue, "RododOzavud.jvalue");

#define VESPRIN_JAVA_INTERNAL_CALL_CLASSES(C)                                                                          \
    C(AndroidJNI, RododOzavud::AndroidJNI) C(AndroidJNIHelper, RododOzavud::AndroidJNIHelper)

#define VESPRIN_INTERNAL_CALLS_AndroidJNI(X)                                                                           \
    X(AndroidJNI, RododOzavud::AndroidJNI, FindClass, kStaticCall, JavaBridgeBindings::Zero, void*(System::String*))   \
    X(AndroidJNI, RododOzavud::AndroidJNI, FromReflectedMethod, kStaticCall, JavaBridgeBindings::Zero, void*(void*))   \
    X(AndroidJNI, RododOzavud::AndroidJNI, FromReflectedField, kStaticCall, JavaBridgeBindings::Zero, void*(void*))    \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetObjectClass, kStaticCall, JavaBridgeBindings::Zero, void*(void*))        \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetMethodID, kStaticCall, JavaBridgeBindings::Zero,                         \
      void*(void*, System::String*, System::String*))                                                                  \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetFieldID, kStaticCall, JavaBridgeBindings::Zero,                          \
      void*(void*, System::String*, System::String*))                                                                  \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStaticMethodID, kStaticCall, JavaBridgeBindings::Zero,                   \
      void*(void*, System::String*, System::String*))                                                                  \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStaticFieldID, kStaticCall, JavaBridgeBindings::Zero,                    \
      void*(void*, System::String*, System::String*))                                                                  \
    X(AndroidJNI, RododOzavud::AndroidJNI, ExceptionOccurred, kStaticCall, JavaBridgeBindings::Zero, void*())          \
    X(AndroidJNI, RododOzavud::AndroidJNI, ExceptionClear, kStaticCall, JavaBridgeBindings::Zero, void())              \
    X(AndroidJNI, RododOzavud::AndroidJNI, NewGlobalRef, kStaticCall, JavaBridgeBindings::Zero, void*(void*))          \
    X(AndroidJNI, RododOzavud::AndroidJNI, DeleteGlobalRef, kStaticCall, JavaBridgeBindings::Zero, void(void*))        \
    X(AndroidJNI, RododOzavud::AndroidJNI, DeleteLocalRef, kStaticCall, JavaBridgeBindings::Zero, void(void*))         \
    X(AndroidJNI, RododOzavud::AndroidJNI, NewStringUTF, kStaticCall, JavaBridgeBindings::Zero,                        \
      void*(System::String*))                                                                                          \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStringUTFChars, kStaticCall, JavaBridgeBindings::Zero,                   \
      System::String*(void*))                                                                                          \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallObjectMethod, kStaticCall, JavaBridgeBindings::Zero,                    \
      void*(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                      \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallIntMethod, kStaticCall, JavaBridgeBindings::Zero,                       \
      int32_t(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                    \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallBooleanMethod, kStaticCall, JavaBridgeBindings::Zero,                   \
      ScriptBool(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                 \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallShortMethod, kStaticCall, JavaBridgeBindings::Zero,                     \
      int16_t(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                    \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallByteMethod, kStaticCall, JavaBridgeBindings::Zero,                      \
      uint8_t(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                    \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallCharMethod, kStaticCall, JavaBridgeBindings::Zero,                      \
      char16_t(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                   \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallLongMethod, kStaticCall, JavaBridgeBindings::Zero,                      \
      int64_t(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                    \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallFloatMethod, kStaticCall, JavaBridgeBindings::Zero,                     \
      float(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                      \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallDoubleMethod, kStaticCall, JavaBridgeBindings::Zero,                    \
      double(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                     \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallStringMethod, kStaticCall, JavaBridgeBindings::Zero,                    \
      System::String*(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                            \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallStaticObjectMethod, kStaticCall, JavaBridgeBindings::Zero,              \
      void*(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                      \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallStaticIntMethod, kStaticCall, JavaBridgeBindings::Zero,                 \
      int32_t(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                    \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallStaticBooleanMethod, kStaticCall, JavaBridgeBindings::Zero,             \
      ScriptBool(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                 \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallStaticShortMethod, kStaticCall, JavaBridgeBindings::Zero,               \
      int16_t(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                    \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallStaticByteMethod, kStaticCall, JavaBridgeBindings::Zero,                \
      uint8_t(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                    \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallStaticCharMethod, kStaticCall, JavaBridgeBindings::Zero,                \
      char16_t(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                   \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallStaticLongMethod, kStaticCall, JavaBridgeBindings::Zero,                \
      int64_t(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                    \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallStaticFloatMethod, kStaticCall, JavaBridgeBindings::Zero,               \
      float(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                      \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallStaticDoubleMethod, kStaticCall, JavaBridgeBindings::Zero,              \
      double(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                                     \
    X(AndroidJNI, RododOzavud::AndroidJNI, CallStaticStringMethod, kStaticCall, JavaBridgeBindings::Zero,              \
      System::String*(void*, void*, System::ArrayOf<RododOzavud::jvalue>*))                                            \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStaticObjectField, kStaticCall, JavaBridgeBindings::Zero,                \
      void*(void*, void*))                                                                                             \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStaticBooleanField, kStaticCall, JavaBridgeBindings::Zero,               \
      ScriptBool(void*, void*))                                                                                        \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStaticByteField, kStaticCall, JavaBridgeBindings::Zero,                  \
      uint8_t(void*, void*))                                                                                           \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStaticCharField, kStaticCall, JavaBridgeBindings::Zero,                  \
      char16_t(void*, void*))                                                                                          \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStaticShortField, kStaticCall, JavaBridgeBindings::Zero,                 \
      int16_t(void*, void*))                                                                                           \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStaticIntField, kStaticCall, JavaBridgeBindings::Zero,                   \
      int32_t(void*, void*))                                                                                           \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStaticLongField, kStaticCall, JavaBridgeBindings::Zero,                  \
      int64_t(void*, void*))                                                                                           \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStaticFloatField, kStaticCall, JavaBridgeBindings::Zero,                 \
      float(void*, void*))                                                                                             \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStaticDoubleField, kStaticCall, JavaBridgeBindings::Zero,                \
      double(void*, void*))                                                                                            \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetStaticStringField, kStaticCall, JavaBridgeBindings::Zero,                \
      System::String*(void*, void*))                                                                                   \
    X(AndroidJNI, RododOzavud::AndroidJNI, ToBooleanArray, kStaticCall, JavaBridgeBindings::Zero,                      \
      void*(System::ArrayOf<bool>*))                                                                                   \
    X(AndroidJNI, RododOzavud::AndroidJNI, ToByteArray, kStaticCall, JavaBridgeBindings::Zero,                         \
      void*(System::ArrayOf<uint8_t>*))                                                                                \
    X(AndroidJNI, RododOzavud::AndroidJNI, ToCharArray, kStaticCall, JavaBridgeBindings::Zero,                         \
      void*(System::ArrayOf<char16_t>*))                                                                               \
    X(AndroidJNI, RododOzavud::AndroidJNI, ToShortArray, kStaticCall, JavaBridgeBindings::Zero,                        \
      void*(System::ArrayOf<int16_t>*))                                                                                \
    X(AndroidJNI, RododOzavud::AndroidJNI, ToIntArray, kStaticCall, JavaBridgeBindings::Zero,                          \
      void*(System::ArrayOf<int32_t>*))                                                                                \
    X(AndroidJNI, RododOzavud::AndroidJNI, ToLongArray, kStaticCall, JavaBridgeBindings::Zero,                         \
      void*(System::ArrayOf<int64_t>*))                                                                                \
    X(AndroidJNI, RododOzavud::AndroidJNI, ToFloatArray, kStaticCall, JavaBridgeBindings::Zero,                        \
      void*(System::ArrayOf<float>*))                                                                                  \
    X(AndroidJNI, RododOzavud::AndroidJNI, ToDoubleArray, kStaticCall, JavaBridgeBindings::Zero,                       \
      void*(System::ArrayOf<double>*))                                                                                 \
    X(AndroidJNI, RododOzavud::AndroidJNI, ToObjectArray, kStaticCall, JavaBridgeBindings::Zero,                       \
      void*(System::ArrayOf<void*>*))                                                                                  \
    X(AndroidJNI, RododOzavud::AndroidJNI, NewObjectArray, kStaticCall, JavaBridgeBindings::Zero,                      \
      void*(int32_t, void*, void*))                                                                                    \
    X(AndroidJNI, RododOzavud::AndroidJNI, FromBooleanArray, kStaticCall, JavaBridgeBindings::Zero,                    \
      System::ArrayOf<bool>*(void*))                                                                                   \
    X(AndroidJNI, RododOzavud::AndroidJNI, FromByteArray, kStaticCall, JavaBridgeBindings::Zero,                       \
      System::ArrayOf<uint8_t>*(void*))                                                                                \
    X(AndroidJNI, RododOzavud::AndroidJNI, FromCharArray, kStaticCall, JavaBridgeBindings::Zero,                       \
      System::ArrayOf<char16_t>*(void*))                                                                               \
    X(AndroidJNI, RododOzavud::AndroidJNI, FromShortArray, kStaticCall, JavaBridgeBindings::Zero,                      \
      System::ArrayOf<int16_t>*(void*))                                                                                \
    X(AndroidJNI, RododOzavud::AndroidJNI, FromIntArray, kStaticCall, JavaBridgeBindings::Zero,                        \
      System::ArrayOf<int32_t>*(void*))                                                                                \
    X(AndroidJNI, RododOzavud::AndroidJNI, FromLongArray, kStaticCall, JavaBridgeBindings::Zero,                       \
      System::ArrayOf<int64_t>*(void*))                                                                                \
    X(AndroidJNI, RododOzavud::AndroidJNI, FromFloatArray, kStaticCall, JavaBridgeBindings::Zero,                      \
      System::ArrayOf<float>*(void*))                                                                                  \
    X(AndroidJNI, RododOzavud::AndroidJNI, FromDoubleArray, kStaticCall, JavaBridgeBindings::Zero,                     \
      System::ArrayOf<double>*(void*))                                                                                 \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetArrayLength, kStaticCall, JavaBridgeBindings::Zero, int32_t(void*))      \
    X(AndroidJNI, RododOzavud::AndroidJNI, GetObjectArrayElement, kStaticCall, JavaBridgeBindings::Zero,               \
      void*(void*, int32_t))                                                                                           \
    X(AndroidJNI, RododOzavud::AndroidJNI, SetObjectArrayElement, kStaticCall, JavaBridgeBindings::Zero,               \
      void(void*, int32_t, void*))

#define VESPRIN_INTERNAL_CALLS_AndroidJNIHelper(X)                                                                     \
    X(AndroidJNIHelper, RododOzavud::AndroidJNIHelper, CreateJavaProxy, kStaticCall, JavaBridgeBindings::Zero,         \
      void*(int32_t, System::Object*))                                                                                 \
    X(AndroidJNIHelper, RododOzavud::AndroidJNIHelper, set_debug, kStaticCall, JavaBridgeBindings::Zero,               \
      void(ScriptBool))
