#pragma once
// --validate's rules for the game's levels: content that loads without a mistake of form and
// still cannot be played. Through the game manager of each scene: the list of chapters is not
// empty and holds no null; each chapter lists at least one level and no null; each level has a
// win gate (an object with a collider on one of the manager's win layers, which is what a player
// touches to win); the player's start and every object of a level (its own file and the
// templates it uses) stand within kPlayableReach of the origin on every axis.

// Beyond this many metres from the origin a float keeps too few digits for the physics and the
// camera; the shipped roads stay within 100 m.
inline constexpr double kPlayableReach = 10000;

// Adds the checks to every later --validate run.
void AddLevelContentChecks();
