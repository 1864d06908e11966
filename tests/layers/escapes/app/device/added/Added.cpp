int Added(void) { return 0; }
