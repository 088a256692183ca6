uniform vec4 color;

in float f_visibility;

out vec4 out_color;

void main()
{
	if (f_visibility < 0.5)
		discard;
	out_color = color;
}
