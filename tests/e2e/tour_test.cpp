// The tour over the real program.
