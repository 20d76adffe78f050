// What the materials layer installs at start-up: the material and variant-collection classes, the
// materials' path through the unused-asset collection and the forgetting of the default materials at
// shutdown.
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/UnusedAssetCollection.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/ShaderVariantCollection.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltClassOf<Direv::Material>(nullptr, nullptr, &Direv::Material::CleanupClass),
    BuiltClassOf<ShaderVariantCollection>(),
};

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    SetUnusedAssetFastPath(Direv::Material::kClassID, [](Object& object, bool, GenericSlowGarbageCollector& collector) {
        static_cast<Direv::Material&>(object).ReportReferencedObjects(collector);
    });
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Materials);
