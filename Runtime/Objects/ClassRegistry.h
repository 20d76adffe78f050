#pragma once

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

// (memory label, creation mode) -> new object; abstract classes answer null.
using ObjectFactory = Object* (*)(MemoryLabel label, ObjectCreationMode mode);

struct ClassRecord {
    const ClassRecord* base; // null for Object
    ObjectFactory factory;   // null for classes that cannot be made
    int32_t classID;
    const char* name;
    size_t size;
    bool isAbstract;
};

// Number of class identifiers the derivation tables cover (0-326).
constexpr int32_t kClassCount = 327;

using ClassCallback = void (*)();
using ClassPostInitCallback = void (*)(void* argument);

struct ClassCallbacks {
    ClassCallback registerClass;
    ClassCallback initClass;
    ClassPostInitCallback postInitClass;
    ClassCallback cleanupClass;
};

// Answers the existing record unchanged when the identifier is known.
const ClassRecord* RegisterObjectClass(int32_t classID, int32_t baseClassID, const char* name, size_t size,
                                       ObjectFactory factory, bool isAbstract);
// Reports a second registration for one identifier and replaces the first.
void RegisterClassCallbacks(int32_t classID, ClassCallback registerClass, ClassCallback initClass,
                            ClassPostInitCallback postInitClass, ClassCallback cleanupClass);
// Enters the callbacks of every class of the engine's class list, with the sizes, factories and class
// callbacks the linked layers built (AddBuiltClasses).
void RegisterAllClasses();
// Runs the register callbacks and builds the derivation tables.
void InitializeAllClasses();
void CallInitializeClass();
void CallPostInitializeClass(void* argument);
// Runs the cleanup callbacks and frees the callback table.
void CleanupAllClasses();
// Test support: forgets every record, table and callback.
void ResetClassRegistryForTests();
// Test support: gives a listed class that is not built into this engine a factory; answers whether it did.
// A test takes it back with RemoveClassFactoryForTests, so that the next test sees the class unbuilt.
bool SetClassFactoryForTests(int32_t classID, ObjectFactory factory);
// Test support: empties the factory of the class if it is the one given, leaving built-in factories alone.
void RemoveClassFactoryForTests(int32_t classID, ObjectFactory factory);

const ClassRecord* FindClassRecord(int32_t classID);
// -1 when unknown.
int32_t ClassIDFromName(const char* name);
int32_t ClassIDFromName(const EngineString& name);
// "" when unknown.
const char* ClassNameOf(int32_t classID);
const char* ClassNameOfObject(const Object& object);
// 0 when the class has no base.
int32_t BaseClassID(int32_t classID);
// A class derives from itself. Identifiers outside the tables answer false.
bool IsDerivedFrom(int32_t classID, int32_t baseClassID);
// Appends in ascending order every registered class derived from the base (the base included).
void FindAllDerivedClasses(int32_t baseClassID, dynamic_array<int32_t>& out, bool onlyConcrete);

// One row of the engine's class list: what a class's register callback enters.
struct ClassDescription {
    int32_t classID;
    const char* name;
    int32_t baseClassID; // -1 for Object
    bool isAbstract;
    size_t size;           // 0 while the class is not built into this engine
    ObjectFactory factory; // null for abstract classes and classes not built in
};

// What a layer builds of one listed class.
struct BuiltClass {
    int32_t classID;
    size_t size;
    ObjectFactory factory; // null for abstract classes
    ClassCallback initClass = nullptr;
    ClassPostInitCallback postInitClass = nullptr;
    ClassCallback cleanupClass = nullptr;
};
// A layer's registration file adds its table at static initialisation; it must outlive the registry.
// A class built by two tables takes the later one.
void AddBuiltClasses(std::span<const BuiltClass> classes);

// The class list the register callbacks read; it must outlive the registry.
void SetClassDescriptions(std::span<const ClassDescription> descriptions);
// Registers a described class after its bases.
void RegisterDescribedClass(int32_t classID);
template <int32_t kID>
void RegisterClassByID() {
    RegisterDescribedClass(kID);
}

// The entry of a built class, and of one the list marks abstract (no factory).
template <typename T>
constexpr BuiltClass BuiltClassOf(ClassCallback initClass = nullptr, ClassPostInitCallback postInitClass = nullptr,
                                  ClassCallback cleanupClass = nullptr);
template <typename T>
constexpr BuiltClass BuiltAbstractClassOf(ClassCallback initClass = nullptr, ClassCallback cleanupClass = nullptr) {
    return BuiltClass{T::kClassID, sizeof(T), nullptr, initClass, nullptr, cleanupClass};
}

// The factory every concrete class uses: 16-byte aligned under the label; freed again if the
// constructor throws.
template <typename T>
Object* ProduceObjectOfClass(MemoryLabel label, ObjectCreationMode mode) {
    void* memory = EngineAllocate(sizeof(T), label, 16, "", __LINE__);
    try {
        return new (memory) T(label, mode);
    } catch (...) {
        EngineFree(memory, label);
        throw;
    }
}

template <typename T>
constexpr BuiltClass BuiltClassOf(ClassCallback initClass, ClassPostInitCallback postInitClass,
                                  ClassCallback cleanupClass) {
    return BuiltClass{T::kClassID, sizeof(T), &ProduceObjectOfClass<T>, initClass, postInitClass, cleanupClass};
}
