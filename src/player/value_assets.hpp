#pragma once
// Shared game values that live outside any level object and outlive scene loads. Level content
// refers to them by name ({"asset": "boost"}); everyone holding the reference sees the same one.
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/content/reflect.hpp"

namespace sf {

// The boost meter. Every write raises its event, also when the value does not change.
class Boost : public Asset {
public:
    Event<> OnValueChanges;
    Event<> OnMaxValueSet;

    float Value() const { return _value; }
    void SetValue(float v) {
        _value = v;
        OnValueChanges.Raise();
    }
    float MaxValue() const { return _maxValue; }
    void SetMaxValue(float v) {
        _maxValue = v;
        OnMaxValueSet.Raise();
    }

private:
    float _value = 0;
    float _maxValue = 0;
};

// The lift meter: the same members as the boost meter.
class Lift : public Boost {};

class Score : public Asset {
public:
    Event<> OnValueChanges;

    float Value() const { return _value; }
    void SetValue(float v) {
        _value = v;
        OnValueChanges.Raise();
    }

private:
    float _value = 0;
};

// Bounces made in the round; plain storage, no event.
class JumpsCount : public Asset {
public:
    float Value() const { return _value; }
    void SetValue(float v) { _value = v; }

private:
    float _value = 0;
};

// A level's camera area and its number as shown to the player.
class Level : public Asset {
public:
    int number = 0;

    Vector3 minPos() const { return _minPos; }
    void SetMinPos(Vector3 v) { _minPos = v; }
    Vector3 maxPos() const { return _maxPos; }
    void SetMaxPos(Vector3 v) { _maxPos = v; }

private:
    Vector3 _minPos{};
    Vector3 _maxPos{};
};

}  // namespace sf
