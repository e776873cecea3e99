/*
 * Marks an id as taken for a Hold's lifetime, through a set shared under a lock.
 */
#include "platform/scores/games_in_play.h"

#include <utility>

GamesInPlay::Hold::Hold(GamesInPlay& games, std::string id) : games_(games), id_(std::move(id)) {
    const std::lock_guard<std::mutex> lock(games_.lock_);
    held_ = games_.ids_.insert(id_).second;
}

GamesInPlay::Hold::~Hold() {
    // A refused Hold must leave the id to its holder.
    if (!held_) return;
    const std::lock_guard<std::mutex> lock(games_.lock_);
    games_.ids_.erase(id_);
}
