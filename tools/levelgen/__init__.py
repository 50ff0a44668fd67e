"""The level generator: GamePlay, its templates, the campaign's replays."""
