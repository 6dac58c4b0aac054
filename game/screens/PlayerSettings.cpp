/*
 * Keeps the player's choices in engine::Settings and passes them on to the sound service, the
 * colour symbols and a cached turn scale. The getters read the store on each call, while the
 * setters for sound, symbols and turning both store and apply. ApplyStored pushes the saved
 * choices out, which reading them alone does not do.
 */
#include "game/screens/PlayerSettings.h"

#include "engine/save/Settings.h"
#include "game/frame/ColourSymbols.h"
#include "game/frame/Services.h"

namespace Dravent {

namespace {
constexpr const char* kEffects = "effects";
constexpr const char* kMusic = "music";
constexpr const char* kSymbols = "symbols";
constexpr const char* kHintSeen = "hintSeen";
constexpr const char* kQuickTurn = "quickTurn";
constexpr float kQuickTurnScale = 2;
}  // namespace

bool PlayerSettings::effects() { return engine::Settings::GetBool(kEffects, true); }
bool PlayerSettings::music() { return engine::Settings::GetBool(kMusic, true); }
bool PlayerSettings::symbols() { return engine::Settings::GetBool(kSymbols, false); }
bool PlayerSettings::hintSeen() { return engine::Settings::GetBool(kHintSeen, false); }
bool PlayerSettings::quickTurn() { return engine::Settings::GetBool(kQuickTurn, true); }

void PlayerSettings::SetEffects(bool on) {
  engine::Settings::SetBool(kEffects, on);
  Services::sound.SetEffectsEnabled(on);
}
void PlayerSettings::SetMusic(bool on) {
  engine::Settings::SetBool(kMusic, on);
  Services::sound.SetMusicEnabled(on);
}

void PlayerSettings::ApplyStored() {
  Services::sound.SetEffectsEnabled(effects());
  Services::sound.SetMusicEnabled(music());
  SetColourSymbols(symbols() || symbolsThisRun_);
  turnScale_ = quickTurn() ? kQuickTurnScale : 1;
}

// Sets a flag and leaves the stored choice alone. While the flag is set, SetSymbols(false) still
// saves false, but the symbols stay on, since false || true is true.
void PlayerSettings::ShowSymbolsThisRun() {
  symbolsThisRun_ = true;
  SetColourSymbols(true);
}
void PlayerSettings::SetSymbols(bool on) {
  engine::Settings::SetBool(kSymbols, on);
  SetColourSymbols(on || symbolsThisRun_);
}
void PlayerSettings::SetHintSeen(bool seen) { engine::Settings::SetBool(kHintSeen, seen); }
void PlayerSettings::SetQuickTurn(bool on) {
  engine::Settings::SetBool(kQuickTurn, on);
  turnScale_ = on ? kQuickTurnScale : 1;
}

}  // namespace Dravent
