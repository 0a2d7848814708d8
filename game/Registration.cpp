#include "Registration.h"

#include "ATT/IOSATT.h"
#include "Ads/AdsController.h"
#include "Ads/BannerController.h"
#include "Ads/InterstitalController.h"
#include "Ads/RewardedController.h"
#include "AudioSystem/SoundManager.h"
#include "GameManager/ChapterData.h"
#include "GameManager/ChapterIntroTitle.h"
#include "GameManager/GameManager.h"
#include "GameManager/LevelContentCheck.h"
#include "LoadingScreen.h"
#include "UISystem/Panels/GamePanels.h"
#include "UISystem/UIManager.h"
#include "UISystem/UISettings.h"
#include "Tools/AreaPropSpawner.h"
#include "Obstacles/WinGateTrigger.h"
#include "TriggerSystem/Core/TriggerSource.h"
#include "TriggerSystem/Actions/TransformAction.h"
#include "Physics/CollisionComponents.h"
#include "Player/ButtonPlayerController.h"
#include "Player/JumpInfo.h"
#include "Player/ShatterSystem.h"
#include "engine/ads/ad_network.h"
#include "engine/ads/ad_widget_presenter.h"
#include "engine/app/app.h"
#include "engine/app/engine_types.h"
#include "engine/audio/audio_module.h"
#include "engine/audio/openal_backend.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/net/reachability.h"
#include "engine/physics/physics_world.h"
#include "engine/physics2d/physics_world2d.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"

void RegisterAllTypes() {
  eng::RegisterEngineTypes();
  auto& r = eng::Registry::Get();
  r.Register<GameAudio::Sound>("Sound");
  r.Register<GameAudio::SoundCategory>("SoundCategory");
  r.Register<GameAudio::SoundManager>("SoundManager");
  r.Register<AdsController>("AdsController");
  r.Register<BannerController>("BannerController");
  r.Register<ChapterData>("ChapterData");
  r.Register<GameManager>("GameManager");
  r.Register<IOSATT>("IOSATT");
  r.Register<InterstitalController>("InterstitalController");
  r.Register<LoadingScreen>("LoadingScreen");
  r.Register<WinGate>("WinGate");
  r.Register<WinGateTrigger>("WinGateTrigger");
  r.Register<AreaPropSpawner>("AreaPropSpawner");
  r.Register<RewardedController>("RewardedController");
  r.Register<TriggerSystem::TriggerSource>("TriggerSource");
  r.Register<TriggerSystem::TransformAction>("TransformAction");
  r.Register<ShatterSystem>("ShatterSystem");
  r.Register<ButtonPlayerController>("ButtonPlayerController");
  r.Register<JumpInfo>("JumpInfo");
  r.Register<GameUI::UISettings>("UISettings");
  r.Register<GameUI::UIManager>("UIManager");
  r.Register<GameUI::MainPanel>("MainPanel");
  r.Register<GameUI::ControlsPanel>("ControlsPanel");
  r.Register<GameUI::InGamePanel>("InGamePanel");
  r.Register<GameUI::LevelFailPanel>("LevelFailPanel");
  r.Register<GameUI::LevelCompletePanel>("LevelCompletePanel");
  r.Register<GameUI::RewardedPanel>("RewardedPanel");
  r.Register<GameUI::SettingsPanel>("SettingsPanel");
  r.Register<PlayerCollisionHandler>("PlayerCollisionHandler");
  r.Register<CollisionPusher>("CollisionPusher");
  r.Register<CollisionResolver>("CollisionResolver");
  r.Register<ChapterIntroTitle>("ChapterIntroTitle");
  RegisterFoundationTypes(r);
  RegisterAudioAndWidgetTypes(r);
  RegisterTriggerFlowTypes(r);
  RegisterTriggerPhysicsTypes(r);
  RegisterTriggerMediaTypes(r);
  RegisterLevelSystemTypes(r);
  RegisterCurrencyTypes(r);
  RegisterStateMachineTypes(r);
  // --validate's rules for content that loads but cannot be played.
  AddLevelContentChecks();
}

void AddGameModules(eng::Engine& engine, const eng::AppOptions& options) {
  // Input first: it must have polled before anything reads it in the frame.
  engine.AddModule(std::make_unique<eng::Input>(engine));
  // The widget layer right after it: the input module routes pointers through its hit test.
  engine.AddModule(std::make_unique<eng::UiSystem>(engine));
  // The physics worlds step in the engine's fixed physics steps.
  engine.AddModule(std::make_unique<eng::PhysicsWorld>());
  engine.AddModule(std::make_unique<eng::PhysicsWorld2D>());
  // Tweens advance in the modules' update step, after the frame hooks and routines.
  engine.AddModule(std::make_unique<eng::TweenSystem>());
  // Reachability (a setting may force it), then the ad network, which pumps its callbacks in the
  // modules' update step.
  auto network = eng::NetworkStatus::FromAssets(engine.assets());
  if (options.network == "Online") network->SetMode(eng::ReachabilityMode::Online);
  else if (options.network == "Offline") network->SetMode(eng::ReachabilityMode::Offline);
  else if (options.network == "Auto") network->SetMode(eng::ReachabilityMode::Auto);
  engine.AddModule(std::move(network));
  engine.AddModule(eng::AdNetwork::FromAssets(engine));
  // Sound after the tweens, so tweened volumes reach the output in the same frame. Headless runs
  // keep sound time without a device; without a sound device the game runs silent (one warning).
  engine.AddModule(std::make_unique<eng::AudioModule>(eng::OpenSoundOutput(options.headless)));
  // The window and renderer last: it draws what the others have settled this frame. Headless
  // runs have none; a window that cannot open is reported and the game runs on without one.
  if (!options.headless) {
    eng::RendererSettings display;
    if (options.windowWidth > 0) {
      display.window.width = options.windowWidth;
      display.window.height = options.windowHeight;
    }
    if (auto renderer = eng::Renderer::Create(engine, display)) engine.AddModule(std::move(renderer));
  }
  // Last, once the widget layer's module can be found: with a window the player sees the ads
  // and closes them; headless runs keep the ad network's clock viewer.
  if (auto* ads = engine.GetModule<eng::AdNetwork>(); ads && !options.headless)
    ads->SetPresenter(std::make_unique<eng::WidgetAdPresenter>(engine));
}
