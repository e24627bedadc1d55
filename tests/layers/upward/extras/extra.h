// Code in a top-level folder the layer order does not name.
int extra();
