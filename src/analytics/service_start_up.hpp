#pragma once
// The start-up of the analytics and social services. Each component marks its object to survive
// scene loads, so once set up they stay reachable from every later scene.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace sf {

// Initialises the analytics client. The newest one wins by destroying the earlier component, and
// every one that is set up initialises the client again.
class GAInitializer : public Component {
  public:
    static inline Ref<GAInitializer> instance;
    void SetUp() override;
};

// Initialises the social client and logs an app activation whenever the application resumes.
class FacebookTracker : public Component {
  public:
    static inline Ref<FacebookTracker> instance;
    bool initCalled = false;  // true once this component has asked the client to initialise

    void SetUp() override;
    void ApplicationPause(bool pause) override;

  private:
    void InitClient();
    Routine ActivateEvent();
};

// Has the dependency check run, then switches analytics collection on whatever it found. The
// newest one wins by destroying the earlier component.
class FirebaseInitializer : public Component {
  public:
    static inline Ref<FirebaseInitializer> instance;
    void SetUp() override;
    void Start() override;
};

}  // namespace sf
