namespace evo {}
