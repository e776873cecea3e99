// The player's own ranked game on a board read that may not hold it yet.
// Behind a load balancer the 201 that ranks a game comes from one server and
// the next board read may come from another, whose board was read from the
// database a moment before the game was: the game is put where its rank
// says, so that the player is never told "ranked 3" over a board without it.

// `games` with `game` ({rank, name, score, level, id}) at its rank, the
// games ranked from there on one place and one rank further down, and the
// board cut to `limit` lines. A board that holds the game already is left as
// it is; a game ranked below the board's last line is not on it.
export function withRankedGame(games, game, limit) {
    if (games.some((line) => line.id === game.id) || game.rank > limit) return games;
    const above = games.filter((line) => line.rank < game.rank);
    const below = games.filter((line) => line.rank >= game.rank).map((line) => ({ ...line, rank: line.rank + 1 }));
    return [...above, game, ...below].slice(0, limit);
}
