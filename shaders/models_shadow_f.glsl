flat in float f_visible;

out vec4 color;

void main()
{
	if (f_visible < 0.5)
		discard;
	color = vec4(0.0, 0.0, 0.0, 0.35);
}
