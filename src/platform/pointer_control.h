#pragma once

namespace brassmoor {

// The main window's mouse pointer values.
enum class Pointer : int {
    Default = 0,
    Arrow = 1,
    Busy = 11,   // hourglass
    Custom = 99, // the hand cursor
};

class PointerControl {
public:
    virtual ~PointerControl() = default;
    virtual Pointer pointer() const = 0;
    virtual void setPointer(Pointer pointer) = 0;
};

// Keeps the pointer value for commands that run without a window.
class HeldPointer final : public PointerControl {
public:
    Pointer pointer() const override { return m_pointer; }
    void setPointer(Pointer pointer) override { m_pointer = pointer; }

private:
    Pointer m_pointer = Pointer::Default;
};

} // namespace brassmoor
