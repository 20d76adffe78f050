#pragma once

// What script components need of the camera system and of the audio module: the render-object list,
// image filters on a camera, and an audio filter per behaviour. Those subsystems install their forms at
// start-up; every member may be null, and a null member is the absent subsystem (the call is skipped).
// Main thread, except what the audio module itself runs on its thread.

#include <cstdint>

class Behaviour;
class Component;
class Object;
struct BehaviourListNode;

// Called by the camera while it renders its image effects; source and destination are render textures.
using ImageFilterCallback = void (*)(Behaviour& behaviour, Object* source, Object* destination);

struct ImageFilter {
    Behaviour* behaviour;
    ImageFilterCallback callback;
    bool transformsToLDR;
    bool opaque;
};

struct BehaviourRenderHooks {
    // The node joins the camera registry's render-object list; its owner unlinks it when it leaves.
    void (*joinRenderObjectList)(BehaviourListNode& node);
    // The script side's "OnRenderObject" of a listed behaviour (the scripting glue installs it).
    void (*callRenderObject)(Behaviour& behaviour);
    void (*addImageFilter)(Component& camera, const ImageFilter& filter);
    // Matches behaviour and callback only.
    void (*removeImageFilter)(Component& camera, const ImageFilter& filter);

    // Audio module: a filter that calls the behaviour's OnAudioFilterRead on the audio thread (may
    // answer null), its release and its bypass switch.
    void* (*createAudioFilter)(Behaviour& behaviour);
    void (*releaseAudioFilter)(void* filter);
    void (*setAudioFilterBypass)(void* filter, bool bypass);
};

// The record is copied.
void SetBehaviourRenderHooks(const BehaviourRenderHooks& hooks);
const BehaviourRenderHooks& GetBehaviourRenderHooks();
