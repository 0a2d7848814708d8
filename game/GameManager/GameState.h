/*
 * Names the phases the game flow switches between and pairs each with text.
 */
#pragma once
#include "engine/core/field_traits.h"

// The game's phase.
enum class GameState { Menu = 0, Playing = 1, GameOver = 2, Win = 3 };

ENG_ENUM(GameState, {GameState::Menu, "Menu"}, {GameState::Playing, "Playing"},
         {GameState::GameOver, "GameOver"}, {GameState::Win, "Win"});
