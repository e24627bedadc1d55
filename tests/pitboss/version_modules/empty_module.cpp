// A module that carries nothing but the version block its resources give it.
