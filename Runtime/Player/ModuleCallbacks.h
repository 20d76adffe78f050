#pragma once

#include <cstdint>
#include <type_traits>

// Fixed points of the frame at which optional modules hook in: 44 slots, empty at start. Each module fills
// its own slots when it initialises; the frame calls a slot only when it is filled. Slots 13 (after a
// display's cameras) and 42 (a display's GUI) take the display index, the others nothing: each slot is
// reached by its number through At, with that slot's own function type, so a module filling one with the
// wrong kind of function does not compile.
class ModuleCallbacks {
public:
    static constexpr int kSlotCount = 44;
    using Function = void (*)();
    using DisplayFunction = void (*)(int32_t display);
    static constexpr bool TakesDisplay(int slot) { return slot == 13 || slot == 42; }
    template <int Slot>
    using SlotFunction = std::conditional_t<TakesDisplay(Slot), DisplayFunction, Function>;

    template <int Slot>
    SlotFunction<Slot>& At() {
        static_assert(Slot >= 0 && Slot < kSlotCount, "no such module slot");
        if constexpr (TakesDisplay(Slot)) {
            return m_DisplaySlots[Slot == 42 ? 1 : 0];
        } else {
            return m_Slots[Slot];
        }
    }
    // Calls the slot when it is filled.
    template <int Slot, typename... Args>
    void Call(Args... args) {
        if (SlotFunction<Slot> function = At<Slot>()) {
            function(args...);
        }
    }

private:
    Function m_Slots[kSlotCount] = {}; // the entries of 13 and 42 are never used
    DisplayFunction m_DisplaySlots[2] = {};
};

ModuleCallbacks& GetModuleCallbacks();
