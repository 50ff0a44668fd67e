"""The later campaign levels (13, 14, 15, 16, 19, 20), written with the
level tools of gen_gameplay.py. gen_gameplay.py puts each builder of LATE
into its slot of the campaign; this file is not run on its own."""

import gen_gameplay as g  # noqa: F401  (the level tools)

# slot -> builder returning a g.Level; a slot left out here is filled by
# gen_gameplay.py with a stand-in level until its builder lands.
LATE = {}
