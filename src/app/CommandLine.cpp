// The simulator command line (being written).
