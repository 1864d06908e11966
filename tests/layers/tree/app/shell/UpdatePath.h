int UpdatePath(void);
