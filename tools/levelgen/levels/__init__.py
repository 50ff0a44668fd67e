"""The campaign's levels, a module per group (see levelgen.campaign)."""
