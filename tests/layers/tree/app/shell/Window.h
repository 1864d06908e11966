int Window(void);
