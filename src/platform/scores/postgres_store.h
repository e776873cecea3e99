#pragma once

#include <memory>
#include <string>

#include "platform/scores/score_store.h"

// The board in a PostgreSQL database reached by a libpq connection string,
// with its schema made where missing. Returns null and says why (never with
// a password) where the database cannot be reached or the schema made.
std::unique_ptr<ScoreStore> openPostgresStore(const std::string& conninfo, std::string& error);
