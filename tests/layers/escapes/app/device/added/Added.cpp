// Defines a function that returns zero and includes no header at all.
int Added() { return 0; }
